#include "platform/Form.h"

#include <algorithm>
#include <cstring>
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

void Form::PadInput(const PadEvent& event) {
  if (OnPadEvent) return OnPadEvent(event);
  if (!event.Down) return;
  const Button* button = nullptr;
  if (event.Button == PadButton::South || event.Button == PadButton::Start) button = DefaultButton();
  if (event.Button == PadButton::Back) button = CancelButton();
  if (button != nullptr) button->Click();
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

namespace {

// The rows a widget paints: its box, and for an image whatever its picture covers, and for a
// line the band its width reaches.
void RowsOf(const Widget& widget, int& top, int& bottom) {
  top = widget.Top;
  bottom = widget.Top + widget.Height;
  if (const auto* image = dynamic_cast<const ImageWidget*>(&widget); image != nullptr && image->Picture()) {
    bottom = std::max(bottom, widget.Top + image->Picture()->Height);
  }
  if (const auto* line = dynamic_cast<const Line*>(&widget)) {
    top = std::min(top, std::min(line->Y1, line->Y2) - line->BorderWidth);
    bottom = std::max(bottom, std::max(line->Y1, line->Y2) + line->BorderWidth + 1);
  }
}

}  // namespace

const Canvas& Form::ComposeChanges(int& top, int& bottom) {
  const std::uint64_t before = layer_.Version();
  layer_.SetFillColour(BackColour.ToPixel());
  fillChanges_ += layer_.Version() - before;
  const Canvas& layer = layer_.Compose();
  layer_.TakeChangedRows(top, bottom);

  const bool whole = !composedValid_ || composed_.Width != layer.Width || composed_.Height != layer.Height ||
                     painted_.size() != widgets_.size();
  if (whole) {
    top = 0;
    bottom = layer.Height;
  }

  // Rows a widget painted before or paints now change when the widget does.
  std::vector<PaintedWidget> now(widgets_.size());
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const Widget& w = *widgets_[i];
    PaintedWidget& p = now[i];
    p.Visible = w.Visible;
    RowsOf(w, p.Top, p.Bottom);
    p.Left = w.Left;
    p.Width = w.Width;
    p.Revision = w.Revision();
    p.Look = w.Look();
    if (whole) continue;
    const PaintedWidget& was = painted_[i];
    const bool same = was.Visible == p.Visible &&
                      (!p.Visible || (was.Top == p.Top && was.Bottom == p.Bottom && was.Left == p.Left &&
                                      was.Width == p.Width && was.Revision == p.Revision && was.Look == p.Look));
    if (same) continue;
    if (was.Visible) WidenRows(top, bottom, was.Top, was.Bottom);
    if (p.Visible) WidenRows(top, bottom, p.Top, p.Bottom);
  }

  // A widget reaching into the band is painted again whole, so the band takes in all its rows.
  for (bool grew = true; grew && top < bottom;) {
    grew = false;
    for (const PaintedWidget& p : now) {
      if (!p.Visible || p.Bottom <= top || p.Top >= bottom) continue;
      if (p.Top < top || p.Bottom > bottom) {
        WidenRows(top, bottom, p.Top, p.Bottom);
        grew = true;
      }
    }
  }
  top = std::clamp(top, 0, layer.Height);
  bottom = std::clamp(bottom, top, layer.Height);

  if (top < bottom) {
    if (whole) {
      composed_.Width = layer.Width;
      composed_.Height = layer.Height;
      composed_.Pixels = layer.Pixels;
    } else {
      const std::size_t offset = static_cast<std::size_t>(top) * layer.Width;
      std::memcpy(composed_.Pixels.data() + offset, layer.Pixels.data() + offset,
                  static_cast<std::size_t>(bottom - top) * layer.Width * sizeof(Pixel));
    }
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
      const PaintedWidget& p = now[i];
      if (p.Visible && p.Bottom > top && p.Top < bottom) widgets_[i]->Paint(composed_);
    }
  }
  composedValid_ = true;
  painted_ = std::move(now);
  return composed_;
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
