// sdl-demo: the SDL2 backend on its own, for driving by hand or with xdotool under Xvfb.
//
// A 640 x 480 form: a gradient background, a Cyrillic label, a ring that follows the hot spot
// under the pointer, two hot spots (the first opens a modal dialog with an OK button, the second
// ends the program) and a 10 ms timer. Every event is written to stdout, one line each; at the
// end the timer's intervals are summed up.
//
//   sdl-demo [--animate] [--fail] [--music FILE.mid]
//
// --animate draws a moving square on the drawing layer at every tick (otherwise the ticks draw
// nothing, to measure an idle window). --fail raises a failure in the 100th tick, to see the error
// report. M makes the next tick open the dialog (as the winner dialog is opened). Escape ends the
// program through EndProgram.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/Form.h"
#include "platform/sdl/SdlApplication.h"

using namespace platform;

namespace {

PictureRef Gradient(int width, int height) {
  auto picture = std::make_shared<Picture>();
  picture->Width = width;
  picture->Height = height;
  picture->Path = "gradient";
  picture->Pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture->Pixels[static_cast<std::size_t>(y) * width + x] =
          (Pixel(x * 255 / width) << 16) | (Pixel(60) << 8) | Pixel(y * 255 / height);
  return picture;
}

PictureRef Square(int size, Pixel colour) {
  auto picture = std::make_shared<Picture>();
  picture->Width = picture->Height = size;
  picture->Path = "square";
  picture->Pixels.assign(static_cast<std::size_t>(size) * size, colour);
  return picture;
}

PictureRef Icon() {
  auto picture = std::make_shared<Picture>();
  picture->Width = picture->Height = 32;
  picture->Path = "icon";
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool inside = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 14 * 14;
      picture->Pixels.push_back(inside ? 0xFFFF8000u : 0x00000000u);
    }
  return picture;
}

void Say(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool animate = false;
  bool fail = false;
  std::string music;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--animate") == 0)
      animate = true;
    else if (std::strcmp(argv[i], "--fail") == 0)
      fail = true;
    else if (std::strcmp(argv[i], "--music") == 0 && i + 1 < argc)
      music = argv[++i];
  }

  std::vector<std::chrono::steady_clock::time_point> ticks;
  bool dialogFromTick = false;
  std::size_t ticksBeforeDialog = 0;
  std::chrono::steady_clock::time_point dialogClosed;
  ticks.reserve(200000);
  try {
    SdlApplication app;
    Form form("GameForm", "Tamblix", 640, 480);
    form.Icon = Icon();

    auto& label = form.Add<Label>("DemoLabel");
    label.Left = 234;
    label.Top = 63;
    label.Width = 300;
    label.Height = 40;
    label.ForeColour = {255, 255, 255};
    label.Font.Points = 18;
    label.Font.Bold = label.Font.Italic = true;
    label.SetCaption("ОДИН ИГРОК");

    auto& ring = form.Add<Shape>("Ring");
    ring.ShapeKind = Shape::Kind::Circle;
    ring.Left = 153;
    ring.Top = 24;
    ring.Width = 73;
    ring.Height = 76;
    ring.BorderWidth = 3;
    ring.BorderColour = {128, 255, 128};

    const int spots[2][2] = {{150, 21}, {150, 200}};
    for (int i = 0; i < 2; ++i) {
      auto& spot = form.Add<ImageWidget>("ControlImage(" + std::to_string(i) + ")");
      spot.Index = i;
      spot.Left = spots[i][0];
      spot.Top = spots[i][1];
      spot.Width = spot.Height = 79;
      spot.OnMouseMove = [&ring, &spots](int index) {
        Say("mousemove " + std::to_string(index));
        ring.Left = spots[index][0] + 3;
        ring.Top = spots[index][1] + 3;
      };
    }

    auto& status = form.Add<Label>("StatusLabel");
    status.Left = 20;
    status.Top = 440;
    status.AutoSize = true;
    status.ForeColour = {255, 255, 0};
    status.Font.Points = 12;
    status.SetCaption("ticks 0");

    std::function<void(const std::string& from)> openDialog;
    const PictureRef background = Gradient(640, 480);
    const PictureRef square = Square(20, 0xFFFFFF);
    form.OnLoad = [&] {
      Say("load");
      form.SetBackground(background);
      if (!music.empty()) {
        const bool can = app.Music().CanPlayMusic();
        Say(std::string("canplaymusic ") + (can ? "1" : "0"));
        if (can) {
          app.Music().SetMusicFile(music);
          app.Music().PlayMusic();
          Say("playing " + music);
        }
      }
    };
    form.OnKeyDown = [&](std::int16_t code, int shift) {
      Say("keydown " + std::to_string(code) + " shift " + std::to_string(shift));
      if (code == 27) app.EndProgram();
      if (code == 77) dialogFromTick = true;  // M: the next tick opens the dialog, as the winner dialog
    };
    form.OnKeyUp = [&](std::int16_t code, int shift) {
      Say("keyup " + std::to_string(code) + " shift " + std::to_string(shift));
    };
    form.Timer1.Interval = 10;
    form.Timer1.OnTimer = [&] {
      ticks.push_back(std::chrono::steady_clock::now());
      if (fail && ticks.size() == 100) Fail(FailureKind::Overflow, "demo tick", "a failure raised on purpose");
      if (dialogFromTick) {
        dialogFromTick = false;
        ticksBeforeDialog = ticks.size();
        openDialog("tick");
        dialogClosed = std::chrono::steady_clock::now();
      }
      if (animate) {
        const double t = static_cast<double>(ticks.size()) / 100.0;
        form.Layer().Clear();
        form.Layer().Blit(square, static_cast<float>(310 + 200 * std::cos(t)),
                          static_cast<float>(230 + 150 * std::sin(t)));
        if (ticks.size() % 100 == 0) status.SetCaption("ticks " + std::to_string(ticks.size()));
      }
    };

    // The dialog, built afresh each time as the game's dialogs are.
    openDialog = [&](const std::string& from) {
      Form dialog("FormAbout", "Form1", 400, 150);
      dialog.Borderless = true;
      dialog.BackColour = {64, 64, 64};
      auto& frame = dialog.Add<Shape>("Shape1");
      frame.Left = frame.Top = 3;
      frame.Width = 394;
      frame.Height = 144;
      frame.BorderWidth = 3;
      frame.BorderColour = {255, 255, 128};
      auto& text = dialog.Add<Label>("Label1");
      text.Left = 30;
      text.Top = 20;
      text.AutoSize = true;
      text.ForeColour = {255, 255, 128};
      text.Font.Points = 18;
      text.Font.Bold = true;
      text.SetCaption("Tamblix V1.00");
      auto& ok = dialog.Add<Button>("CommandOK");
      ok.Left = 70;
      ok.Top = 100;
      ok.Width = 259;
      ok.Height = 28;
      ok.Caption = "OK";
      ok.Default = ok.Cancel = true;
      ok.OnClick = [&] {
        Say("ok");
        form.Timer1.Interval = 10;
        dialog.Close();
      };
      Say("modal open from " + from);
      app.ShowModal(dialog, form);
      Say("modal closed");
    };
    static_cast<ImageWidget&>(*form.Widgets()[2]).OnClick = [&](int index) {  // ControlImage(0)
      Say("click " + std::to_string(index));
      openDialog("click");
    };
    static_cast<ImageWidget&>(*form.Widgets()[3]).OnClick = [&](int index) {
      Say("click " + std::to_string(index));
      app.EndProgram();
    };

    const int status_ = app.Run(form);
    Say("run returned " + std::to_string(status_));
  } catch (const Failure& failure) {
    return ReportFailure(failure);
  }

  // After a dialog opened by a tick: no tick while it was up, then ticks at the plain rate.
  if (ticksBeforeDialog > 0) {
    std::size_t within100 = 0;
    for (std::size_t i = ticksBeforeDialog; i < ticks.size(); ++i)
      if (ticks[i] > dialogClosed && ticks[i] - dialogClosed <= std::chrono::milliseconds(100)) ++within100;
    const double firstGap =
        ticksBeforeDialog < ticks.size()
            ? std::chrono::duration<double, std::milli>(ticks[ticksBeforeDialog] - dialogClosed).count()
            : -1;
    std::printf("after the dialog from a tick: first tick %.3f ms after closing, %zu ticks in the next 100 ms\n",
                firstGap, within100);
  }

  // The timer's intervals: mean, spread and drift against the fixed 10 ms grid.
  if (ticks.size() > 2) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < ticks.size(); ++i)
      gaps.push_back(std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
    double sum = 0, min = 1e9, max = 0;
    for (double g : gaps) {
      sum += g;
      min = std::min(min, g);
      max = std::max(max, g);
    }
    const double mean = sum / static_cast<double>(gaps.size());
    double var = 0;
    for (double g : gaps) var += (g - mean) * (g - mean);
    const double sd = std::sqrt(var / static_cast<double>(gaps.size()));
    const double span = std::chrono::duration<double, std::milli>(ticks.back() - ticks.front()).count();
    std::printf("ticks %zu mean %.4f ms sd %.4f ms min %.3f max %.3f drift %.3f ms over %.1f s\n", ticks.size(), mean,
                sd, min, max, span - 10.0 * static_cast<double>(gaps.size()), span / 1000.0);
  }
  return 0;
}
