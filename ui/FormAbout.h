// SPDX-License-Identifier: GPL-2.0-or-later
// The about box: the maker's line, the product and version, the credits.
#pragma once

#include "platform/Form.h"

namespace ui {

class FormAbout {
 public:
  FormAbout();

  platform::Form& Window() { return form_; }
  void CommandOKClick() { form_.Close(); }

  platform::Shape* Shape1 = nullptr;
  platform::Label* Label1 = nullptr;
  platform::Label* Label2 = nullptr;
  platform::Line* Line1 = nullptr;
  platform::Label* Label3 = nullptr;
  platform::Label* Label4 = nullptr;
  platform::Label* Label5 = nullptr;
  platform::Button* CommandOK = nullptr;

 private:
  platform::Form form_;
};

}  // namespace ui
