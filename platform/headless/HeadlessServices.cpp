// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/headless/HeadlessServices.h"

#include <algorithm>

#include "platform/Failure.h"

namespace platform {

void HeadlessMusic::PlayMusic() {
  if (OnPlay) OnPlay(file_);
}

void HeadlessMusic::SetMusicVolume(int volume) { volume_ = std::clamp(volume, 0, 100); }

void HeadlessServices::ShowModal(Form& dialog, Form& /*owner*/) {
  dialog.Reopen();
  if (OnShowModal) {
    OnShowModal(dialog);
  } else if (const Button* button = dialog.DefaultButton()) {
    button->Click();
  }
  // A real modal loop would wait here for ever; a headless run says so instead.
  if (!dialog.Closed()) {
    Fail(FailureKind::Display, dialog.Name, "the dialog was shown modal but nothing closed it");
  }
}

float HeadlessServices::RandomUnit() { return RandomSource ? RandomSource() : random_.Next(); }

void HeadlessServices::EndProgram() {
  ended_ = true;
  if (OnEndProgram) OnEndProgram();
}

}  // namespace platform
