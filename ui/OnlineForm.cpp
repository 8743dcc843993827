// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/OnlineForm.h"

#include "platform/SafeText.h"
#include "ui/Controls.h"
#include "ui/Language.h"

namespace ui {

// Lays out the dialog in its constructor and turns a button press into a result held in chosen_
// and address_, to be read once the window has closed. Host and Cancel close it at once; Join
// closes it only after the typed text has parsed, and otherwise goes through ShowProblem and
// leaves it open. The buttons' handlers capture this, so the object must stay at one address while
// its window can raise clicks.
OnlineForm::OnlineForm(std::uint16_t port, const std::string& address)
    : form_("OnlineForm", Translated("Игра по сети"), layout::OnlineDialog.Width, layout::OnlineDialog.Height),
      port_(port) {
  using namespace layout;
  form_.Borderless = true;
  form_.BackColour = ColourOf(OnlineDialog.Back);
  Shape1 = &AddOutline(form_, "Shape1", platform::Shape::Kind::Rectangle, OnlineDialog.Frame, OnlineDialog.FrameBorder,
                       OnlineDialog.FrameColour);

  HeadingLabel = &AddLabel(form_, "HeadingLabel", {0, OnlineHeadingTop, 0, 0}, Translated("ИГРА ПО СЕТИ"),
                           PauseCaptionColour, PauseCaptionFont, true);
  // Centring has to wait until the label exists, since it uses the width the label came out with
  // for the translated caption.
  HeadingLabel->Left = (OnlineDialog.Width - HeadingLabel->Width) / 2;
  AddressLabel = &AddLabel(form_, "AddressLabel", OnlineAddressCaption, Translated("Адрес хозяина игры:"), NoteColour,
                           OnlineFieldFont, true);
  AddressBox = &Place<platform::TextBox>(form_, "AddressBox", OnlineAddressBox);
  AddressBox->Font = TimesFont(OnlineFieldFont);
  AddressBox->SetText(address);
  HintLabel = &AddLabel(form_, "HintLabel", OnlineHint,
                        Translated("Хозяин играет слева, гость справа. Порт, если не указан: ") + std::to_string(port),
                        PauseHintColour, OnlineHintFont, true);
  ProblemLabel = &AddLabel(form_, "ProblemLabel", OnlineProblem, "", OnlineProblemColour, OnlineHintFont, false);
  ProblemLabel->Visible = false;

  const auto button = [&](const char* name, std::size_t at, const std::string& caption) {
    auto& b = Place<platform::Button>(form_, name, OnlineButtons[at]);
    b.Caption = caption;
    b.BackColour = ColourOf(ButtonColour);
    b.Font = TimesFont(WinButtonFont);
    return &b;
  };
  HostButton = button("HostButton", 0, Translated("Создать игру"));
  JoinButton = button("JoinButton", 1, Translated("Подключиться"));
  CancelButton = button("CancelButton", 2, Translated("Отмена"));
  // Enter presses Join and Escape presses Cancel, so hosting takes a press of its own button.
  JoinButton->Default = true;
  CancelButton->Cancel = true;
  HostButton->OnClick = [this] { HostButtonClick(); };
  JoinButton->OnClick = [this] { JoinButtonClick(); };
  CancelButton->OnClick = [this] { CancelButtonClick(); };
}

void OnlineForm::HostButtonClick() {
  chosen_ = Choice::Host;
  form_.Close();
}

void OnlineForm::JoinButtonClick() {
  const std::string& text = AddressBox->Text();
  if (text.empty()) return ShowProblem(Translated("Введите адрес хозяина игры."));
  const std::optional<platform::UdpAddress> address = platform::ParseUdpAddress(text, port_);
  if (!address) return ShowProblem(Translated("Это не адрес: ") + platform::QuotedExcerpt(text));
  // Written only after a successful parse, together with Join, so Address() holds the typed host
  // whenever Chosen() says Join.
  address_ = *address;
  chosen_ = Choice::Join;
  form_.Close();
}

// Leaves chosen_ alone: a dialog closed without Host or Join still reports None.
void OnlineForm::CancelButtonClick() { form_.Close(); }

void OnlineForm::ShowProblem(const std::string& problem) {
  ProblemLabel->SetCaption(problem);
  ProblemLabel->Visible = true;
}

}  // namespace ui
