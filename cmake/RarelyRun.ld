/* SPDX-License-Identifier: GPL-2.0-or-later */
/* The code of the game that runs only when a player asks for it, laid out apart from the code that
   every session runs (app/CMakeLists.txt adds this to the GNU linker's own script for tamblix).
   The kernel maps a program's code from the page cache 64 KiB or more at a time around each page
   first run, and all of it counts in the program's memory: spread among the rest, these parts had
   nearly all of the program's code in memory in a session that never used them (0.86 of 0.89 MB;
   0.60 to 0.68 with them apart).

   Each line takes the functions of one file (.text, and .text.unlikely where the compiler put
   their cold paths); the inline and template functions the file shares with others (.text._Z...)
   stay with the rest, since any file's copy may be the one kept. std::regex's are taken whole:
   only the replays' file names use it. A file that is renamed or gone just matches nothing. */
SECTIONS
{
  .text.rarely :
  {
    *(.text.*regex*)
    /* Online play: the protocol and the session, the dialog, the sockets. */
    *libtamblix_net.a:*(.text .text.unlikely)
    *libtamblix_app.a:OnlineGame.cpp.o(.text .text.unlikely)
    *libtamblix_ui.a:OnlineForm.cpp.o(.text .text.unlikely)
    *libtamblix_platform_core.a:UdpSocket.cpp.o(.text .text.unlikely)
    /* The replays: the folder, reading one back, the script language they are written in, the list. */
    *libtamblix_app.a:ReplayFolder.cpp.o(.text .text.unlikely)
    *libtamblix_app.a:ReplayReader.cpp.o(.text .text.unlikely)
    *libtamblix_script.a:*(.text .text.unlikely)
    *libtamblix_ui.a:ReplayListForm.cpp.o(.text .text.unlikely)
    /* The winner dialog, the about box, the error report and the quoting of text in messages. */
    *libtamblix_ui.a:WinForm.cpp.o(.text .text.unlikely)
    *libtamblix_ui.a:FormAbout.cpp.o(.text .text.unlikely)
    *libtamblix_platform_forms.a:ErrorReport.cpp.o(.text .text.unlikely)
    *libtamblix_platform_sdl.a:SdlErrorReport.cpp.o(.text .text.unlikely)
    *libtamblix_platform_core.a:SafeText.cpp.o(.text .text.unlikely)
  }
}
INSERT BEFORE .text;
