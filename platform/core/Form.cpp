// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Form.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/VirtualKeys.h"

namespace platform {

Form::Form(std::string name, std::string caption, int clientWidth, int clientHeight)
    : Name(std::move(name)),
      Caption(std::move(caption)),
      ClientWidth(clientWidth),
      ClientHeight(clientHeight),
      layer_(clientWidth, clientHeight) {}

void Form::SetBackground(const PictureRef& background) {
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

namespace {

// The button that holds the keyboard focus in a dialog: its default button, or else the first
// visible button it has.
Button* FocusButton(const Form& form) {
  if (const Button* button = form.DefaultButton()) return const_cast<Button*>(button);
  for (const auto& widget : form.Widgets())
    if (auto* button = dynamic_cast<Button*>(widget.get()); button != nullptr && button->Visible) return button;
  return nullptr;
}

}  // namespace

TextBox* Form::TextField() const {
  for (const auto& widget : widgets_) {
    if (auto* field = dynamic_cast<TextBox*>(widget.get()); field != nullptr && field->Visible) return field;
  }
  return nullptr;
}

void Form::TextInput(const std::string& typed) {
  if (TextBox* field = TextField()) field->Type(typed);
}

void Form::KeyInput(std::int16_t keyCode, int shift, bool down, bool repeat) {
  // A form with a text field: Backspace erases in it, and Space is typed there, pressing nothing.
  if (TextBox* field = TextField()) {
    if (keyCode == VirtualKey::Backspace) {
      if (down) field->Erase();
      return;
    }
    if (keyCode == VirtualKey::Space) return;
  }
  if (down && keyCode == VirtualKey::Enter) {
    if (const Button* button = DefaultButton()) return button->Click();
  } else if (down && keyCode == VirtualKey::Escape) {
    if (const Button* button = CancelButton()) return button->Click();
  } else if (keyCode == VirtualKey::Space) {
    if (Button* button = FocusButton(*this)) {
      if (down && !repeat) {
        button->Pressed = true;
        spaceDown_ = button;
      } else if (!down && spaceDown_ == button) {
        spaceDown_ = nullptr;
        button->Pressed = false;
        button->Click();
      }
      return;
    }
  }
  if (down) {
    if (OnKeyDown) OnKeyDown(keyCode, shift);
  } else {
    if (OnKeyUp) OnKeyUp(keyCode, shift);
  }
}

void Form::MouseButtonInput(int x, int y, bool down) {
  Widget* target = MouseTarget(x, y);
  if (down) {
    mouseDown_ = target;
    if (auto* button = dynamic_cast<Button*>(target)) button->Pressed = true;
    return;
  }
  Widget* pressed = mouseDown_;
  mouseDown_ = nullptr;
  if (pressed == nullptr) return;
  if (auto* button = dynamic_cast<Button*>(pressed)) {
    button->Pressed = false;
    if (target == pressed) button->Click();
  } else if (auto* image = dynamic_cast<ImageWidget*>(pressed)) {
    if (target == pressed && image->OnClick) image->OnClick(image->Index);
  }
}

void Form::MouseMoveInput(int x, int y) {
  if (auto* held = dynamic_cast<Button*>(mouseDown_)) {
    held->Pressed = held->Visible && held->Contains(x, y);
    return;
  }
  if (auto* image = dynamic_cast<ImageWidget*>(MouseTarget(x, y)); image != nullptr && image->OnMouseMove)
    image->OnMouseMove(image->Index);
}

void Form::ForgetPresses() {
  if (auto* button = dynamic_cast<Button*>(mouseDown_)) button->Pressed = false;
  if (spaceDown_ != nullptr) spaceDown_->Pressed = false;
  mouseDown_ = nullptr;
  spaceDown_ = nullptr;
}

void Form::Dismiss() {
  if (const Button* cancel = CancelButton()) cancel->Click();
  else Close();
}

void Form::Compose(Canvas& out) {
  layer_.SetFillColour(BackColour.ToPixel());
  const Canvas& layer = layer_.Compose();
  out.Width = layer.Width;
  out.Height = layer.Height;
  out.Pixels = layer.Pixels;                               // reuses out's storage once it has the size
  layer_.Unpaint(out, Rect{0, 0, out.Width, out.Height});  // the widgets ComposeChanges painted over it
  for (const auto& widget : widgets_) {
    if (widget->Visible) widget->Paint(out);
  }
}

void Form::LendPixels(Pixel* pixels, bool kept) {
  if (!kept || pixels != lent_) ReturnPixels();  // what was composed there is gone
  lent_ = pixels;
}

void Form::ReturnPixels() {
  layer_.ReturnCanvas();
  if (composed_.Pixels.Lent()) composed_ = Canvas{};
  lent_ = nullptr;
}

// Which widgets changed since the last picture (all of them when it is `fresh`): their boxes in
// `now_`, the pixels they painted before and paint now added to `changed`, and every widget that
// reaches into a changed area taken in whole.
void Form::FindChangedWidgets(bool fresh, const Rect& whole, std::vector<Rect>& changed) {
  // A widget that changed changes the pixels it painted before and those it paints now.
  std::vector<PaintedWidget>& now = now_;  // swapped with painted_ at the end, the storage of both kept
  now.resize(widgets_.size());
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const Widget& w = *widgets_[i];
    PaintedWidget& p = now[i];
    p.Visible = w.Visible;
    p.Box = w.PaintedBox();
    p.Revision = w.Revision();
    p.Look = w.Look();
    if (fresh) continue;
    const PaintedWidget& was = painted_[i];
    const bool same = was.Visible == p.Visible &&
                      (!p.Visible || (was.Box == p.Box && was.Revision == p.Revision && was.Look == p.Look));
    if (same) continue;
    if (was.Visible) AddArea(changed, Intersection(was.Box, whole));
    if (p.Visible) AddArea(changed, Intersection(p.Box, whole));
  }

  // A widget reaching into a changed area is painted again whole, so the area takes it in whole.
  for (bool grew = true; grew;) {
    grew = false;
    for (const PaintedWidget& p : now) {
      if (!p.Visible) continue;
      const Rect box = Intersection(p.Box, whole);
      for (const Rect& area : changed) {
        if (!area.Overlaps(box) || Union(area, box) == area) continue;
        AddArea(changed, box);  // merges with the area it overlaps
        grew = true;
        break;
      }
      if (grew) break;
    }
  }
}

// The widgets over the layer's own canvas, in the changed areas.
void Form::PaintOverLayer(bool fresh, const Rect& whole, const std::vector<Rect>& changed) {
  const std::vector<PaintedWidget>& now = now_;
  if (fresh) composed_ = Canvas{};  // not needed while the layer takes the widgets
  Canvas& canvas = layer_.CanvasToPaintOver();
  for (const Rect& area : changed) {
    layer_.Unpaint(canvas, area);
    for (std::size_t i = 0; i < widgets_.size(); ++i)
      if (now[i].Visible && now[i].Box.Overlaps(area)) widgets_[i]->Paint(canvas);
  }
  // What is painted over the layer's pixels now is the visible widgets and nothing else: a
  // widget hidden or moved had its old pixels in a changed area, whose layer pixels came back.
  // With nothing changed, the layer holds that list already.
  if (!changed.empty()) {
    layer_.ForgetPaintedOver();
    for (const PaintedWidget& p : now)
      if (p.Visible) layer_.PaintedOver(Intersection(p.Box, whole));
  }
}

// The layer's pixels copied, and the widgets painted over the copy, in the changed areas.
void Form::PaintOntoCopy(bool fresh, const Canvas& layer, const std::vector<Rect>& changed) {
  const std::vector<PaintedWidget>& now = now_;
  if (fresh) {
    composed_.Width = layer.Width;
    composed_.Height = layer.Height;
    if (lent_ != nullptr) composed_.Pixels.Lend(lent_, layer.Pixels.size());
    else composed_.Pixels.resize(layer.Pixels.size());
  }
  for (const Rect& area : changed) {
    for (int y = area.Top; y < area.Bottom; ++y) {
      const std::size_t offset = static_cast<std::size_t>(y) * layer.Width + area.Left;
      std::memcpy(composed_.Pixels.data() + offset, layer.Pixels.data() + offset,
                  static_cast<std::size_t>(area.Right - area.Left) * sizeof(Pixel));
    }
    for (std::size_t i = 0; i < widgets_.size(); ++i)
      if (now[i].Visible && now[i].Box.Overlaps(area)) widgets_[i]->Paint(composed_);
  }
}

const Canvas& Form::ComposeChanges(std::vector<Rect>& changed) {
  layer_.SetFillColour(BackColour.ToPixel());
  // In lent memory the layer's canvas is the picture while the layer can take it: lent before
  // the layer composes, so that a canvas composed whole is composed there. While the layer cannot
  // take it (nor the widgets, below), the copy with the widgets goes there instead, composed whole.
  if (lent_ != nullptr && !layer_.CanvasLent()) layer_.LendCanvas(lent_);
  const Canvas& layer = layer_.Compose();
  const Rect whole{0, 0, layer.Width, layer.Height};
  layer_.TakeChangedAreas(changed);
  // The widgets go straight onto the layer's canvas while it can take them, else onto a copy.
  const bool over = layer_.CanBePaintedOver();

  const bool fresh = !composedValid_ || over != paintedOver_ || painted_.size() != widgets_.size() ||
                     (!over && (composed_.Width != layer.Width || composed_.Height != layer.Height)) ||
                     (!over && lent_ != nullptr && !composed_.Pixels.Lent());
  if (fresh) changed.assign(1, whole);

  FindChangedWidgets(fresh, whole, changed);
  if (over) PaintOverLayer(fresh, whole, changed);
  else PaintOntoCopy(fresh, layer, changed);
  composedValid_ = true;
  paintedOver_ = over;
  painted_.swap(now_);
  return over ? layer : composed_;
}

}  // namespace platform
