// SPDX-License-Identifier: GPL-2.0-or-later
// A form: what it composes, which widget takes the mouse, its default and cancel buttons, and the
// areas a backend repaints.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Form.h"
#include "platform/VirtualKeys.h"

using platform::Canvas;
using platform::Form;
using platform::Picture;
using platform::PictureRef;
using platform::Pixel;

namespace {

// A picture of a single colour, written as 0xRRGGBB. The width is widened to size_t before the
// multiplication, so the product is not computed in int. The path is the same for each picture.
PictureRef Flat(int w, int h, Pixel colour) {
  auto p = std::make_shared<Picture>();
  p->Width = w, p->Height = h, p->Path = "flat.bmp";
  p->Pixels.assign(static_cast<std::size_t>(w) * h, colour);
  return p;
}

// A 40 by 30 form whose widgets are added from the bottom up: a frame around the whole form, two
// images, a label and a button. The images overlap from 10 to 14 in both directions, which is what
// the tests of stacking rely on. The form holds the widgets, and the raw pointers are only
// shortcuts into it.
class FormTest : public ::testing::Test {
 protected:
  FormTest() : form_("GameForm", "Tamblix", 40, 30) {
    form_.BackColour = {0, 0, 255};
    frame_ = &form_.Add<platform::Shape>("Shape1");
    frame_->Left = 0, frame_->Top = 0, frame_->Width = 40, frame_->Height = 30, frame_->BorderWidth = 1;
    frame_->BorderColour = {255, 255, 0};
    hot_ = &form_.Add<platform::ImageWidget>("ControlImage(0)");
    hot_->Left = 5, hot_->Top = 5, hot_->Width = 10, hot_->Height = 10;
    over_ = &form_.Add<platform::ImageWidget>("ControlImage(1)");
    over_->Left = 10, over_->Top = 10, over_->Width = 10, over_->Height = 10;
    label_ = &form_.Add<platform::Label>("TimerLabel");
    label_->Left = 22, label_->Top = 2, label_->AutoSize = true;
    label_->SetCaption("0");
    ok_ = &form_.Add<platform::Button>("WinButtonOK");
    // One button takes both roles, so hiding it takes away both at once.
    ok_->Left = 20, ok_->Top = 20, ok_->Width = 15, ok_->Height = 8, ok_->Default = ok_->Cancel = true;
  }

  Form form_;
  platform::Shape* frame_;
  platform::ImageWidget* hot_;
  platform::ImageWidget* over_;
  platform::Label* label_;
  platform::Button* ok_;
};

TEST_F(FormTest, ComposesBackgroundThenLayerThenVisibleWidgets) {
  Canvas out;
  form_.Compose(out);
  ASSERT_EQ(out.Width, 40);
  ASSERT_EQ(out.Height, 30);
  // This point lies inside the frame's border, which is one pixel wide, so it also shows that the
  // shape leaves its inside unfilled.
  EXPECT_EQ(out.At(3, 3), 0x0000FFu);  // no background: the form's colour
  EXPECT_EQ(out.At(0, 0), 0xFFFF00u);  // the frame above it

  std::vector<std::string> seen;
  form_.OnBackgroundSet = [&](const Picture& p) { seen.push_back(p.Path); };
  form_.SetBackground(Flat(40, 30, 0x336699));
  EXPECT_EQ(seen, std::vector<std::string>{"flat.bmp"});
  // Only the lower right pixel of this 2 by 2 picture falls on the form, at 0,0. It stays hidden
  // under the frame until the frame itself is hidden further down.
  form_.Layer().Blit(Flat(2, 2, 0x00FF00), -1, -1);  // under the frame's corner
  form_.Layer().Blit(Flat(2, 2, 0xFF00FF), 3, 3);
  form_.Compose(out);
  // One pixel before the blit at 3,3, so the background still shows.
  EXPECT_EQ(out.At(2, 2), 0x336699u);
  EXPECT_EQ(out.At(3, 3), 0xFF00FFu);
  EXPECT_EQ(out.At(0, 0), 0xFFFF00u);  // widgets lie above the layer

  frame_->Visible = false;
  form_.Compose(out);
  // The frame only covered the layer: the green pixel was kept underneath.
  EXPECT_EQ(out.At(0, 0), 0x00FF00u);

  form_.SetBackground(Flat(40, 30, 0x445566));  // a new background erases the layer
  form_.Compose(out);
  EXPECT_EQ(out.At(3, 3), 0x445566u);
}

// At 12,12 both images are hit and the later one wins; at 16,16 only the later one is there. The
// frame covers the whole form, yet 1,1 and 39,29 give null, so a widget that takes no mouse does
// not stand for the form either.
TEST_F(FormTest, MouseGoesToTheTopmostVisibleWidgetThatTakesIt) {
  struct Case {
    int x, y;
    platform::Widget* target;
  } cases[] = {
      {6, 6, hot_},     {12, 12, over_}, {16, 16, over_},   {1, 1, nullptr},  // the frame and label take no mouse
      {24, 4, nullptr}, {21, 21, ok_},   {39, 29, nullptr}, {-1, 5, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(form_.MouseTarget(c.x, c.y), c.target) << c.x << "," << c.y;
  over_->Visible = false;
  // With the upper image hidden, the same point falls through to the one below.
  EXPECT_EQ(form_.MouseTarget(12, 12), hot_);
}

TEST_F(FormTest, DefaultAndCancelButtonsAreTheVisibleOnes) {
  EXPECT_EQ(form_.DefaultButton(), ok_);
  EXPECT_EQ(form_.CancelButton(), ok_);
  auto& other = form_.Add<platform::Button>("CommandOK");
  // The new button is made a cancel button only. That is why no default button is left once the
  // first one is hidden, while a cancel button is still found.
  other.Cancel = true;
  ok_->Visible = false;
  EXPECT_EQ(form_.DefaultButton(), nullptr);
  EXPECT_EQ(form_.CancelButton(), &other);
}

// The one repaint detector: ComposeChanges reports changed areas exactly when the picture may have changed.
TEST_F(FormTest, ChangesAreReportedWhenThePictureMayChangeAndOnlyThen) {
  const PictureRef dot = Flat(2, 2, 0xFFFFFF);
  // The rows run in order on one form, each starting from what the row before left behind: "the
  // same caption" is only the same because "a new caption" has just set it. Moving or reordering a
  // row can change the answer of the ones after it. Here grows means that the list of changed
  // areas is not empty.
  struct Case {
    const char* what;
    std::function<void()> change;
    bool grows;
  } cases[] = {
      {"nothing", [] {}, false},
      {"compose",
       [&] {
         Canvas c;
         form_.Compose(c);
       },
       false},
      {"a new caption", [&] { label_->SetCaption("10"); }, true},
      {"the same caption", [&] { label_->SetCaption("10"); }, false},
      {"a blit", [&] { form_.Layer().Blit(dot, 3, 3); }, true},
      {"a blit off the window", [&] { form_.Layer().Blit(dot, 50, 3); }, false},
      {"clearing", [&] { form_.Layer().Clear(); }, true},
      {"hiding", [&] { hot_->Visible = false; }, true},
      {"hiding again", [&] { hot_->Visible = false; }, false},
      {"a hidden widget moves", [&] { hot_->Left = 7; }, false},
      {"showing", [&] { hot_->Visible = true; }, true},
      {"moving", [&] { over_->Top = 11; }, true},
      {"resizing", [&] { over_->Width = 9; }, true},
      {"a colour",
       [&] {
         label_->ForeColour = {1, 2, 3};
       },
       true},
      {"a press", [&] { ok_->Pressed = true; }, true},
      {"a picture", [&] { over_->SetPicture(dot); }, true},
      {"the form's colour",
       [&] {
         form_.BackColour = {9, 9, 9};
       },
       true},
      {"a frame", [&] { form_.Layer().Clear(), form_.Layer().Blit(dot, 3, 3); }, true},
      {"the same frame again", [&] { form_.Layer().Clear(), form_.Layer().Blit(dot, 3, 3); }, false},
      {"a frame with the picture moved", [&] { form_.Layer().Clear(), form_.Layer().Blit(dot, 4, 3); }, true},
      {"a background", [&] { form_.SetBackground(dot); }, true},
  };
  std::vector<platform::Rect> changed;
  // The first call takes in the form as it was built. Without it the row "nothing" would report
  // the areas of that first picture.
  form_.ComposeChanges(changed);
  for (const Case& c : cases) {
    c.change();
    // The comparison is between one call and the next, not between single operations. Clearing the
    // layer and blitting the same picture at the same place therefore reports nothing, while the
    // same blit one pixel further does. A move of a hidden widget goes unreported as well.
    form_.ComposeChanges(changed);
    EXPECT_EQ(!changed.empty(), c.grows) << c.what;
  }
}

}  // namespace

namespace {

// The picture a backend keeps up to date area by area must always be the picture composed afresh
// (by a twin form that is only ever composed afresh, so no state of the first can hide a fault),
// and nothing outside the areas it reports may have changed. With memory lent (a window's
// surface), the picture is composed there, whichever of the layer and the widgets' copy holds it,
// and stays right when the surface is made anew (garbage in it) or taken back for a while.
class FormComposeChanges : public ::testing::TestWithParam<bool> {};

TEST_P(FormComposeChanges, EqualsAFreshComposeAndChangesOnlyTheAreas) {
  const bool lending = GetParam();
  // Two of these are built alike and given the same operations, so their pictures must stay equal.
  // The constructor sets each property the random steps later change, which gives both the same
  // start.
  struct Window {
    platform::Form Form{"GameForm", "Tamblix", 64, 48};
    platform::Shape* Ring;
    platform::Label* Label;
    platform::ImageWidget* Image;
    Window() {
      Form.SetBackground(Flat(64, 48, 0x336699));
      Ring = &Form.Add<platform::Shape>("OnePlayerShape");
      Ring->ShapeKind = platform::Shape::Kind::Circle;
      Ring->Left = 4, Ring->Top = 4, Ring->Width = 14, Ring->Height = 15, Ring->BorderWidth = 3;
      Ring->BorderColour = {128, 255, 128};
      Label = &Form.Add<platform::Label>("TimerLabel");
      Label->Left = 30, Label->Top = 2, Label->AutoSize = true;
      Label->ForeColour = {255, 0, 0};
      Label->SetCaption("11");
      Image = &Form.Add<platform::ImageWidget>("WinImage");
      Image->Left = 40, Image->Top = 30, Image->AutoSize = true;
    }
  };
  // Only shown is composed by areas and lent memory; twin is just composed in full.
  Window shown, twin;

  const PictureRef sprite = Flat(9, 7, 0x00FF00);
  // The two are drawn as a pair. On the background 0x336699, SrcAnd with the mask leaves 0x000099,
  // and SrcPaint with the sprite then makes 0x00FF99. The result depends on what lies beneath, so
  // a stale pixel under a sprite shows up in the comparison.
  const PictureRef mask = Flat(9, 7, 0x0000FF);
  // A fixed seed, so the step number in a failure message leads to the same state on the next run.
  std::mt19937 rng(11);
  Canvas fresh;
  std::vector<platform::Rect> changed;
  // Starts as garbage of the form's size, so an area left unpainted by the first compose would be
  // noticed.
  std::vector<Pixel> surface(64 * 48, 0xDEAD00);
  // lent says whether the surface is the form's to draw in at the next compose; kept says whether
  // it still holds the picture composed there last time.
  bool lent = lending, kept = false;
  const auto compose = [&]() -> const Canvas& {
    // The memory is lent anew before each compose, along with whether its contents can still be
    // relied on. Passing true after the surface was overwritten would let garbage stay outside the
    // repainted areas.
    if (lent) shown.Form.LendPixels(surface.data(), kept);
    kept = lent;
    return shown.Form.ComposeChanges(changed);
  };
  Canvas last = compose();
  std::vector<std::pair<float, float>> sprites;  // where this frame's sprites go
  // Both forms get the same two operations in the same order, mask first; the other way round the
  // mask would wipe out the sprite's green.
  const auto blit = [&](float x, float y) {
    for (Window* w : {&shown, &twin}) {
      w->Form.Layer().Blit(mask, x, y, platform::RasterOp::SrcAnd);
      w->Form.Layer().Blit(sprite, x, y, platform::RasterOp::SrcPaint);
    }
  };
  // Gives x from -10 to 69 and y from -10 to 49 on a form of 64 by 48, so the 9 by 7 sprites also
  // fall partly or wholly outside it. The braces fix the order of evaluation, x before y, which
  // keeps the sequence repeatable.
  const auto randomPlace = [&] {
    return std::pair{static_cast<float>(static_cast<int>(rng() % 80) - 10),
                     static_cast<float>(static_cast<int>(rng() % 60) - 10)};
  };
  for (int step = 0; step < 800; ++step) {
    // Drawn once per step and before the loops over both forms. Drawing inside those loops would
    // give the two forms different values.
    const unsigned value = rng();
    // Values 7 and 8 both go to the default case, so a single blit comes up twice as often as any
    // other step.
    switch (rng() % 9) {
      case 0:
        for (Window* w : {&shown, &twin}) w->Form.Layer().Clear();
        break;
      case 1:
        for (Window* w : {&shown, &twin}) w->Ring->Visible = !w->Ring->Visible;
        break;
      case 2:
        for (Window* w : {&shown, &twin}) w->Label->SetCaption(std::to_string(value % 12));
        break;
      case 3:
        for (Window* w : {&shown, &twin}) w->Ring->Top = static_cast<int>(value % 40);
        break;
      case 4:
        for (Window* w : {&shown, &twin}) w->Image->SetPicture(value % 2 ? sprite : nullptr);
        break;
      case 5: {  // a frame of the match: clear, then the sprites, most where they were
        for (Window* w : {&shown, &twin}) w->Form.Layer().Clear();
        for (auto& [x, y] : sprites) {
          // The place is a reference into the list, so a shift of -3 to 3 pixels is remembered and
          // adds up over later frames. About two sprites in three stay exactly where they were.
          if (rng() % 3 == 0) x += static_cast<float>(static_cast<int>(rng() % 7) - 3);
          blit(x, y);
        }
        break;
      }
      case 6:  // more blits than the layer keeps track of, over the widgets too
        // From 12 to 23 rounds of two blits each, so 24 to 46 on each form in one step.
        for (unsigned i = 0; i < 12 + value % 12; ++i) {
          const auto [x, y] = randomPlace();
          blit(x, y);
        }
        break;
      default: {
        const auto [x, y] = randomPlace();
        blit(x, y);
        // At most four places are remembered. Later blits are still drawn, but vanish with the
        // next clear.
        if (sprites.size() < 4) sprites.emplace_back(x, y);
      }
    }
    // The draw happens only in the lending run, so the two runs follow different sequences from
    // here on.
    if (lending && rng() % 11 == 0) {
      // The surface is made anew, as SDL does when the window's size changes; or it is taken back
      // (the window goes, or shows the picture scaled), what it holds no more the form's; or it is
      // lent again.
      if (lent && rng() % 2 == 0) shown.Form.ReturnPixels(), lent = false;
      else lent = true;
      // Assigning the same number of pixels keeps the vector's memory where it is, so only the
      // contents change. They are filled with one random colour that the form has to paint over.
      surface.assign(surface.size(), static_cast<Pixel>(rng()) & 0xFFFFFF);
      kept = false;
    }
    // Roughly two steps in three are not composed, so several changes pile up and have to be
    // merged into one set of areas.
    if (rng() % 3 != 0) continue;
    const Canvas& now = compose();
    if (lent) {
      // The picture must lie in the lent memory itself, not be an equal one held elsewhere.
      ASSERT_EQ(now.Pixels.data(), surface.data()) << "step " << step;
    }
    twin.Form.Compose(fresh);
    ASSERT_EQ(now.Pixels, fresh.Pixels) << "step " << step;
    // The form is also composed in full between its own partial composes. This must give the same
    // picture, and the next round shows whether it disturbed the tracking of changes.
    shown.Form.Compose(fresh);
    ASSERT_EQ(now.Pixels, fresh.Pixels) << "step " << step;
    for (int y = 0; y < now.Height; ++y) {
      for (int x = 0; x < now.Width; ++x) {
        // Right and Bottom are exclusive. A pixel outside all the areas must equal the one from
        // the previous compose; areas larger than necessary pass this check, areas that miss a
        // change do not.
        const bool inside = std::any_of(changed.begin(), changed.end(), [&](const platform::Rect& r) {
          return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
        });
        if (!inside) {
          ASSERT_EQ(now.At(x, y), last.At(x, y)) << "step " << step << " at " << x << "," << y;
        }
      }
    }
    last = now;
  }
}

// False runs the test on the form's own memory, true on the lent surface.
INSTANTIATE_TEST_SUITE_P(OwnOrLentMemory, FormComposeChanges, ::testing::Bool());

// The input rules every backend hands its keys and mouse to, on a dialog with OK (default), Cancel
// (cancel) and an image: each row a run of input from a fresh dialog, and what the form did.
struct InputCase {
  // Also used as the name of the generated test, so it may hold only letters, digits and
  // underscores, and no two rows may share one.
  std::string Name;
  std::function<void(Form&)> Input;
  std::vector<std::string> Want;
  bool OkPressed = false;  // OK shows sunken at the end
};

class FormInput : public ::testing::TestWithParam<InputCase> {};

// The handlers write to one log, so a row checks the order of events as well as their number, and
// an event that should have been swallowed shows up as an extra entry.
TEST_P(FormInput, FollowsTheDialogRules) {
  Form dialog("WinForm", "Победитель", 100, 40);
  std::vector<std::string> log;
  dialog.OnKeyDown = [&](std::int16_t code, int) { log.push_back("down " + std::to_string(code)); };
  dialog.OnKeyUp = [&](std::int16_t code, int) { log.push_back("up " + std::to_string(code)); };
  auto& ok = dialog.Add<platform::Button>("OK");
  // The rows rely on these places: 5,5 and 35,15 lie on OK, 55,5 on Cancel, and 5,30 and 6,31 on
  // the image.
  ok.Left = 0, ok.Top = 0, ok.Width = 40, ok.Height = 20, ok.Default = true;
  ok.OnClick = [&] { log.push_back("OK"); };
  auto& cancel = dialog.Add<platform::Button>("Cancel");
  cancel.Left = 50, cancel.Top = 0, cancel.Width = 40, cancel.Height = 20, cancel.Cancel = true;
  cancel.OnClick = [&] { log.push_back("Cancel"); };
  auto& image = dialog.Add<platform::ImageWidget>("Image");
  // The index is what the image hands to its handlers, hence "move 3" and "click 3" in the log.
  image.Left = 0, image.Top = 25, image.Width = 40, image.Height = 10, image.Index = 3;
  image.OnClick = [&](int i) { log.push_back("click " + std::to_string(i)); };
  image.OnMouseMove = [&](int i) { log.push_back("move " + std::to_string(i)); };

  GetParam().Input(dialog);
  EXPECT_EQ(log, GetParam().Want);
  EXPECT_EQ(ok.Pressed, GetParam().OkPressed);
}

namespace vk = platform::VirtualKey;
void Key(Form& f, std::int16_t code, bool down, bool repeat = false) { f.KeyInput(code, 0, down, repeat); }

// Enter and Escape click when the key goes down, and that press does not reach the form, though
// the release of Enter does, as "up 13". Space only sinks the button and clicks on release, with
// neither half reaching the form and repeats ignored. The mouse likewise clicks on release, and
// only over the widget it was pressed on.
INSTANTIATE_TEST_SUITE_P(
    KeysAndMouse, FormInput,
    ::testing::Values(
        InputCase{"EnterPressesTheDefaultButton",
                  [](Form& f) { Key(f, vk::Enter, true), Key(f, vk::Enter, false); },
                  {"OK", "up 13"}},
        InputCase{"EscapePressesTheCancelButton", [](Form& f) { Key(f, vk::Escape, true); }, {"Cancel"}},
        InputCase{"SpaceHoldsTheFocusedButtonAndClicksOnRelease",
                  [](Form& f) { Key(f, vk::Space, true), Key(f, vk::Space, true, true); },
                  {},
                  true},
        InputCase{"SpaceReleased",
                  [](Form& f) { Key(f, vk::Space, true), Key(f, vk::Space, true, true), Key(f, vk::Space, false); },
                  {"OK"}},
        InputCase{"SpaceReleasedUnpressedDoesNothing", [](Form& f) { Key(f, vk::Space, false); }, {}},
        InputCase{
            "OtherKeysGoToTheForm", [](Form& f) { Key(f, vk::A, true), Key(f, vk::A, false); }, {"down 65", "up 65"}},
        InputCase{"AClickCountsOnRelease", [](Form& f) { f.MouseButtonInput(5, 5, true); }, {}, true},
        InputCase{"ReleasedOverTheButton",
                  [](Form& f) { f.MouseButtonInput(5, 5, true), f.MouseButtonInput(35, 15, false); },
                  {"OK"}},
        InputCase{"ReleasedElsewhereIsNoClick",
                  [](Form& f) { f.MouseButtonInput(5, 5, true), f.MouseButtonInput(55, 5, false); },
                  {}},
        InputCase{"AHeldButtonRisesWhileThePointerIsOff",
                  [](Form& f) { f.MouseButtonInput(5, 5, true), f.MouseMoveInput(5, 30); },
                  {}},
        InputCase{"AndSinksAgainOverIt",
                  [](Form& f) { f.MouseButtonInput(5, 5, true), f.MouseMoveInput(5, 30), f.MouseMoveInput(6, 6); },
                  {},
                  true},
        InputCase{"DownOnOneButtonUpOnAnother",
                  [](Form& f) { f.MouseButtonInput(5, 5, true), f.MouseButtonInput(55, 5, false); },
                  {}},
        InputCase{"AnImageClickedAndHovered",
                  [](Form& f) {
                    // The move is sent separately because the press and release add no "move"
                    // entry of their own.
                    f.MouseMoveInput(5, 30);
                    f.MouseButtonInput(5, 30, true), f.MouseButtonInput(6, 31, false);
                  },
                  {"move 3", "click 3"}},
        InputCase{"ForgottenPressesRiseUnclicked",
                  [](Form& f) {
                    // The release after the presses are forgotten must find nothing held. Mouse
                    // and Space are both tried, since each can hold a button down.
                    f.MouseButtonInput(5, 5, true), f.ForgetPresses(), f.MouseButtonInput(5, 5, false);
                    Key(f, vk::Space, true), f.ForgetPresses(), Key(f, vk::Space, false);
                  },
                  {}},
        InputCase{"DismissedAsEscape", [](Form& f) { f.Dismiss(); }, {"Cancel"}}),
    [](const auto& info) { return info.param.Name; });

// The button here is only the default one. Dismiss does not fall back on it but closes the form
// itself.
TEST(FormInput, DismissedWithoutACancelButtonCloses) {
  Form dialog("FormAbout", "О программе", 100, 40);
  dialog.Add<platform::Button>("OK").Default = true;
  dialog.Dismiss();
  EXPECT_TRUE(dialog.Closed());
}

}  // namespace
