// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/FormAbout.h"

#include "ui/Controls.h"
#include "ui/Language.h"

namespace ui {

// Builds the about dialog inside form_: frame, title, version, a dividing line, credits and the OK
// button. The member pointers reach into form_, and the click handler holds this, so the object
// must stay in place while its window is shown. GameForm makes it as a local and passes Window()
// to ShowModal; the button's click closes the form.
FormAbout::FormAbout() : form_("FormAbout", "Form1", layout::AboutDialog.Width, layout::AboutDialog.Height) {
  form_.Borderless = true;
  form_.BackColour = ColourOf(layout::AboutDialog.Back);

  Shape1 = &AddOutline(form_, "Shape1", platform::Shape::Kind::Rectangle, layout::AboutDialog.Frame,
                       layout::AboutDialog.FrameBorder, layout::AboutDialog.FrameColour);
  Label1 = &AddLabel(form_, "Label1", 33, 6, 0, 0, Translated("ORVENDALE Developer Group"), {255, 255, 128},
                     TimesFont(27.75, true, false), true);
  Label2 = &AddLabel(form_, "Label2", 39, 54, 0, 0, Translated("Tamblix V1.00"), {255, 255, 0},
                     TimesFont(18, true, false), true);

  // The ends are in the form's coordinates, not relative to the box. A stroke 4 thick centred on y
  // 84 covers 82 to 86, which is the box's top of 82 plus its height of 4.
  Line1 = &Place<platform::Line>(form_, "Line1", 21, 82, 556, 4);
  Line1->X1 = 21;
  Line1->Y1 = 84;
  Line1->X2 = 576;
  Line1->Y2 = 84;
  Line1->BorderWidth = 4;
  Line1->BorderColour = {0, 192, 192};

  Label3 = &AddLabel(form_, "Label3", 48, 84, 0, 0, Translated("Програмирование, графика, музыка, дизайн и идея :"),
                     {128, 255, 128}, TimesFont(15.75, true, false), true);
  Label4 = &AddLabel(form_, "Label4", 60, 120, 0, 0, Translated("Код, рисунки и мелодии: команда Tamblix"), {0, 255, 0},
                     TimesFont(14.25, true, true), true);
  Label5 = &AddLabel(form_, "Label5", 57, 141, 0, 0, Translated("Всё нарисовано и сочинено для этой игры"), {0, 255, 0},
                     TimesFont(14.25, true, true), true);

  CommandOK = &Place<platform::Button>(form_, "CommandOK", layout::AboutButton);
  CommandOK->Caption = Translated("OK");
  CommandOK->BackColour = ColourOf(layout::ButtonColour);
  // Set field by field, since TimesFont would put in layout::FontFace.
  CommandOK->Font.Face = "MS Sans Serif";
  CommandOK->Font.Points = 8.25;
  CommandOK->Default = true;
  CommandOK->Cancel = true;
  CommandOK->OnClick = [this] { CommandOKClick(); };
}

}  // namespace ui
