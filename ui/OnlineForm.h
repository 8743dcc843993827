// SPDX-License-Identifier: GPL-2.0-or-later
// The online dialog, N on the menu: host a match, or join the one hosted at the address typed;
// Cancel or Escape goes back to the menu.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Form.h"
#include "platform/Udp.h"

namespace ui {

class OnlineForm {
 public:
  // `port`: the port a host listens on and an address without one goes to.
  explicit OnlineForm(std::uint16_t port, const std::string& address = "");

  platform::Form& Window() { return form_; }
  void HostButtonClick();
  void JoinButtonClick();  // an address that is none shows why, and the dialog stays
  void CancelButtonClick();

  enum class Choice { None, Host, Join };
  Choice Chosen() const { return chosen_; }
  // The host to join, once Join was chosen.
  const platform::UdpAddress& Address() const { return address_; }
  void ShowProblem(const std::string& problem);

  platform::Shape* Shape1 = nullptr;
  platform::Label* HeadingLabel = nullptr;
  platform::Label* AddressLabel = nullptr;
  platform::TextBox* AddressBox = nullptr;
  platform::Label* HintLabel = nullptr;
  platform::Label* ProblemLabel = nullptr;
  platform::Button* HostButton = nullptr;
  platform::Button* JoinButton = nullptr;
  platform::Button* CancelButton = nullptr;

 private:
  platform::Form form_;
  std::uint16_t port_;
  Choice chosen_ = Choice::None;
  platform::UdpAddress address_;
};

}  // namespace ui
