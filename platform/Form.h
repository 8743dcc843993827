// SPDX-License-Identifier: GPL-2.0-or-later
// A window of the game: the main window or one of its dialogs, with its widgets, its events and
// (for the main window) a background with a drawing layer and a timer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DrawingLayer.h"
#include "platform/Pad.h"
#include "platform/Widgets.h"

namespace platform {

class Timer {
 public:
  std::int32_t Interval = 10;  // milliseconds between Timer events
  bool Enabled = true;
  std::function<void()> OnTimer;
  // When set and true, a Timer event would do nothing now (the game's menu): a backend that waits
  // for events need not wake for it. Events are still delivered to OnTimer by whoever calls it.
  std::function<bool()> Idle;
};

// A timer of the window's own for what shows a while (a note), apart from Timer1 and so from the
// match: a replay neither records nor drives it. OnTimer runs once, Interval() milliseconds after
// the last Start(), unless Stop() comes first. The SDL backend waits for it also while Timer1 is
// idle, and not while a modal dialog is up (it runs once the dialog has closed); the headless
// backend never runs it (the runner has no clock).
class OneShotTimer {
 public:
  std::function<void()> OnTimer;

  void Start(std::int32_t milliseconds) {
    interval_ = milliseconds;
    ++starts_;
    running_ = true;
  }
  void Stop() { running_ = false; }
  bool Running() const { return running_; }
  std::int32_t Interval() const { return interval_; }
  // How many times it was started: a backend sees a timer started again before it ran.
  std::uint64_t Starts() const { return starts_; }
  // The backend: its time has come.
  void Fire() {
    running_ = false;
    if (OnTimer) OnTimer();
  }

 private:
  std::int32_t interval_ = 0;
  std::uint64_t starts_ = 0;
  bool running_ = false;
};

class Form {
 public:
  Form(std::string name, std::string caption, int clientWidth, int clientHeight);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string Name;     // "GameForm", "WinForm", "FormAbout"
  const std::string Caption;  // the title
  const int ClientWidth;
  const int ClientHeight;
  Colour BackColour;
  bool Borderless = false;  // no title bar and no frame; not listed in the taskbar
  PictureRef Icon;          // 32 x 32, for the main window; the top byte of each pixel is its opacity

  // Widgets are painted in the order they were added.
  template <class W>
  W& Add(std::string name) {  // NOLINT(performance-unnecessary-value-param): moved into the widget
    auto widget = std::make_unique<W>();
    widget->Name = std::move(name);
    W& ref = *widget;
    widgets_.push_back(std::move(widget));
    return ref;
  }
  const std::vector<std::unique_ptr<Widget>>& Widgets() const { return widgets_; }

  // Background and drawing layer. Setting a background erases the layer.
  DrawingLayer& Layer() { return layer_; }
  void SetBackground(const PictureRef& background);
  std::function<void(const Picture& background)> OnBackgroundSet;  // observers (the scripted runner)

  Timer Timer1;  // a dialog's runs too while the dialog shows
  OneShotTimer NoteTimer;
  OneShotTimer SecondNoteTimer;  // a second note's, one that shows beside the first for a time of its own
  std::array<OneShotTimer*, 2> NoteTimers() { return {&NoteTimer, &SecondNoteTimer}; }

  std::function<void()> OnLoad;
  // The window lost the keyboard to another program's window (a dialog of its own taking it
  // does not count).
  std::function<void()> OnDeactivate;
  std::function<void(std::int16_t keyCode, int shift)> OnKeyDown;
  std::function<void(std::int16_t keyCode, int shift)> OnKeyUp;
  std::function<void(const PadEvent& event)> OnPadEvent;

  // A pad's button: to OnPadEvent when the form has one; a dialog without one takes the south
  // button or Start as Enter (its default button) and Back as Escape (its cancel button).
  void PadInput(const PadEvent& event);

  // The keys and the mouse, by the same rules in every backend. Enter presses the default button,
  // Escape the cancel button, and Space the focused button (the default one, else the first
  // visible one): sunken while held, a click on its release; `repeat` marks a press the keyboard
  // repeats while the key is held. Every other key goes to OnKeyDown or OnKeyUp.
  void KeyInput(std::int16_t keyCode, int shift, bool down, bool repeat);
  // Text the keyboard typed (UTF-8), for the form's text field, the first visible one; a form
  // with one takes Backspace for it, and Space presses no button there.
  void TextInput(const std::string& typed);
  TextBox* TextField() const;
  // The left mouse button at (x, y) of the picture: down sinks the button under it; up is a click
  // (a button's, or an image's OnClick) when it comes up over the widget it went down on.
  void MouseButtonInput(int x, int y, bool down);
  // The pointer at (x, y): a held button shows sunken only while the pointer is over it; with no
  // button held, the image under the pointer hears OnMouseMove.
  void MouseMoveInput(int x, int y);
  // Forgets a press of the mouse or of Space whose release the form will not see (a dialog opens
  // over it, or it shows again): the button comes up unclicked.
  void ForgetPresses();
  // The window manager asks the window to close (its close box, Alt+F4): answered as Escape is, by
  // the cancel button, so that a dialog closes the way its own code closes it; without one the
  // form closes.
  void Dismiss();

  // The visible widget that takes the mouse at (x, y), the last one added first; null if none.
  Widget* MouseTarget(int x, int y) const;
  const Button* DefaultButton() const;
  const Button* CancelButton() const;

  // A dialog closes itself from its button; ShowModal returns once Closed() is true.
  void Close() { closed_ = true; }
  bool Closed() const { return closed_; }
  void Reopen() { closed_ = false; }

  // Background (or BackColour), the drawing layer, then every visible widget.
  void Compose(Canvas& out);

  // The same picture, held by the form and brought up to date in place (the layer's own canvas
  // with the widgets painted over it, while the layer can take them): only the areas where the
  // layer or a widget changed since the last call are composed again, and `changed` is set to
  // them (empty when the picture is the same). This is what a backend repaints by.
  const Canvas& ComposeChanges(std::vector<Rect>& changed);

  // A backend may lend the form the memory it shows the picture from (a window's surface: the
  // form's size, rows ClientWidth apart), so that ComposeChanges composes the picture there and
  // nothing is copied: the picture it returns is then in that memory. `kept` says the memory
  // holds the picture as ComposeChanges left it there last; memory lent afresh (or not kept) gets
  // the picture whole. The form uses it until ReturnPixels, which the backend calls before the
  // memory goes, or as soon as it knows it went: the form reads none of it again.
  void LendPixels(Pixel* pixels, bool kept);
  void ReturnPixels();

 private:
  std::vector<std::unique_ptr<Widget>> widgets_;
  DrawingLayer layer_;
  bool closed_ = false;
  Widget* mouseDown_ = nullptr;  // where the left button went down
  Button* spaceDown_ = nullptr;  // the button that Space holds down
  // What ComposeChanges last painted: its picture, and each widget's box and state then.
  struct PaintedWidget {
    bool Visible = false;
    Rect Box;  // the pixels it paints
    std::uint64_t Revision = 0, Look = 0;
  };
  Canvas composed_;        // only while the layer cannot take the widgets over its own pixels
  Pixel* lent_ = nullptr;  // the memory lent by the backend, if any
  bool composedValid_ = false;
  bool paintedOver_ = false;  // the picture is the layer's canvas with the widgets painted over it
  std::vector<PaintedWidget> painted_, now_;
  void FindChangedWidgets(bool fresh, const Rect& whole, std::vector<Rect>& changed);
  void PaintOverLayer(bool fresh, const Rect& whole, const std::vector<Rect>& changed);
  void PaintOntoCopy(bool fresh, const Canvas& layer, const std::vector<Rect>& changed);
  std::vector<Rect> areas_;  // kept between calls for its storage
};

}  // namespace platform
