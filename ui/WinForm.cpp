// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/WinForm.h"

#include "game/MatchState.h"
#include "ui/Controls.h"
#include "ui/Language.h"

namespace ui {

// Builds the winner's dialog and starts the next match when it is acknowledged. The constructor
// places the widgets and ties the one button to WinButtonOKClick, which hands the game timer's
// interval to game::StartNextMatch and then closes the window.
WinForm::WinForm(platform::Timer& gameTimer)
    : form_("WinForm", Translated("Победитель"), layout::WinDialog.Width, layout::WinDialog.Height),
      gameTimer_(gameTimer) {
  form_.Borderless = true;
  form_.BackColour = ColourOf(layout::WinDialog.Back);

  Shape1 = &AddOutline(form_, "Shape1", platform::Shape::Kind::Rectangle, layout::WinDialog.Frame,
                       layout::WinDialog.FrameBorder, layout::WinDialog.FrameColour);

  WinImage = &Place<platform::ImageWidget>(form_, "WinImage", layout::WinPicture);
  WinImage->AutoSize = true;

  WinLabel = &AddLabel(form_, "WinLabel", layout::WinHeading, Translated("ПОБЕДИТЕЛЬ"), layout::WinHeadingColour,
                       layout::WinHeadingFont, false);

  WinButtonOK = &Place<platform::Button>(form_, "WinButtonOK", layout::WinButton);
  WinButtonOK->Caption = Translated("OK");
  WinButtonOK->BackColour = ColourOf(layout::ButtonColour);
  WinButtonOK->Font = TimesFont(layout::WinButtonFont);
  // Enter and Escape both press this button, so either one starts the next match too.
  WinButtonOK->Default = true;
  WinButtonOK->Cancel = true;
  WinButtonOK->OnClick = [this] { WinButtonOKClick(); };
}

void WinForm::WinButtonOKClick() {
  // Called ahead of Close, so StartNextMatch has already run when the dialog goes away.
  game::StartNextMatch(gameTimer_.Interval);
  form_.Close();
}

}  // namespace ui
