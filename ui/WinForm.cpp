#include "ui/WinForm.h"

#include "game/MatchState.h"
#include "ui/Controls.h"
#include "ui/Language.h"

namespace ui {

WinForm::WinForm(platform::Timer& gameTimer)
    : form_("WinForm", Translated("Победитель"), 546, 213), gameTimer_(gameTimer) {
  form_.Borderless = true;
  form_.BackColour = {0, 0, 0};

  Shape1 = &AddOutline(form_, "Shape1", platform::Shape::Kind::Rectangle, 3, 3, 541, 208, 3, {255, 255, 0});

  WinImage = &Place<platform::ImageWidget>(form_, "WinImage", 33, 24, 169, 178);
  WinImage->AutoSize = true;

  WinLabel = &AddLabel(form_, "WinLabel", 243, 84, 259, 58, Translated("ПОБЕДИТЕЛЬ"), {255, 255, 0},
                       TimesFont(26.25, true, true), false);

  WinButtonOK = &Place<platform::Button>(form_, "WinButtonOK", 240, 147, 244, 37);
  WinButtonOK->Caption = Translated("OK");
  WinButtonOK->BackColour = {128, 128, 128};
  WinButtonOK->Font = TimesFont(12, true, false);
  WinButtonOK->Default = true;
  WinButtonOK->Cancel = true;
  WinButtonOK->OnClick = [this] { WinButtonOKClick(); };
}

void WinForm::WinButtonOKClick() {
  game::StartNextMatch(gameTimer_.Interval);
  form_.Close();
}

}  // namespace ui
