#include "platform/Form.h"

#include <utility>

namespace platform {

Form::Form(std::string name, std::string caption, int clientWidth, int clientHeight)
    : Name(std::move(name)),
      Caption(std::move(caption)),
      ClientWidth(clientWidth),
      ClientHeight(clientHeight),
      layer_(clientWidth, clientHeight) {}

void Form::SetBackground(PictureRef background) {
  layer_.SetBackground(background);
  if (OnBackgroundSet && background) OnBackgroundSet(*background);
}

Widget* Form::MouseTarget(int x, int y) const {
  for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
    Widget& widget = **it;
    if (widget.Visible && widget.TakesMouse() && widget.Contains(x, y)) return &widget;
  }
  return nullptr;
}

const Button* Form::DefaultButton() const {
  for (const auto& widget : widgets_) {
    const auto* button = dynamic_cast<const Button*>(widget.get());
    if (button != nullptr && button->Visible && button->Default) return button;
  }
  return nullptr;
}

const Button* Form::CancelButton() const {
  for (const auto& widget : widgets_) {
    const auto* button = dynamic_cast<const Button*>(widget.get());
    if (button != nullptr && button->Visible && button->Cancel) return button;
  }
  return nullptr;
}

void Form::Compose(Canvas& out) {
  const std::uint64_t before = layer_.Version();
  layer_.SetFillColour(BackColour.ToPixel());
  fillChanges_ += layer_.Version() - before;
  const Canvas& layer = layer_.Compose();
  out.Width = layer.Width;
  out.Height = layer.Height;
  out.Pixels = layer.Pixels;  // reuses out's storage once it has the size
  for (const auto& widget : widgets_) {
    if (widget->Visible) widget->Paint(out);
  }
}

std::uint64_t Form::Version() const {
  // Everything the composed picture depends on, compared with what the last call saw; any
  // difference hands out a new number. A hidden widget counts by its Visible flag alone.
  constexpr std::size_t PerWidget = 5;
  const std::size_t size = 3 + PerWidget * widgets_.size();
  bool changed = seen_.size() != size;
  if (changed) seen_.assign(size, 0);
  auto note = [&](std::size_t at, std::uint64_t value) {
    if (seen_[at] != value) {
      seen_[at] = value;
      changed = true;
    }
  };
  note(0, layer_.Version() - fillChanges_);
  note(1, touches_);
  note(2, BackColour.ToPixel());
  std::size_t at = 3;
  for (const auto& widget : widgets_) {
    const Widget& w = *widget;
    note(at++, w.Visible ? 1 : 0);
    if (!w.Visible) {  // what a hidden widget would paint does not matter until it shows
      at += PerWidget - 1;
      continue;
    }
    note(at++, static_cast<std::uint64_t>(static_cast<std::uint32_t>(w.Left)) << 32 | static_cast<std::uint32_t>(w.Top));
    note(at++, static_cast<std::uint64_t>(static_cast<std::uint32_t>(w.Width)) << 32 |
                   static_cast<std::uint32_t>(w.Height));
    note(at++, w.Revision());
    note(at++, w.Look());
  }
  if (changed) ++version_;
  return version_;
}

}  // namespace platform
