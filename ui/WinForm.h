// SPDX-License-Identifier: GPL-2.0-or-later
// The winner dialog: the picture of the result and an OK that starts the next match.
#pragma once

#include "platform/Form.h"

namespace ui {

class WinForm {
 public:
  // `gameTimer` is Timer1 of the game window, whose interval the OK button sets.
  explicit WinForm(platform::Timer& gameTimer);

  platform::Form& Window() { return form_; }
  void WinButtonOKClick();

  platform::Shape* Shape1 = nullptr;
  platform::ImageWidget* WinImage = nullptr;
  platform::Label* WinLabel = nullptr;
  platform::Button* WinButtonOK = nullptr;

 private:
  platform::Form form_;
  platform::Timer& gameTimer_;
};

}  // namespace ui
