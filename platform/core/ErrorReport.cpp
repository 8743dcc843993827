// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/ErrorReport.h"

#include <algorithm>
#include <functional>
#include <string>

namespace platform {

namespace {

constexpr int Margin = 12;
constexpr int SignSize = 32;  // the error sign: a red disc with a white cross
constexpr int TextLeft = Margin + SignSize + Margin;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int MinClientWidth = 240;
// A message longer than this is cut before it is wrapped: more never fits in the window, and a
// hostile one could be megabytes long.
constexpr std::size_t MaxMessageBytes = 4096;
const std::string Ellipsis = "...";

using Fits = std::function<bool(const std::string&)>;

// Length of the well-formed UTF-8 sequence that starts at `at`; 0 where there is none.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[at + k]);
    if (byte < (k == 1 ? low : 0x80u) || byte > (k == 1 ? high : 0xBFu)) return 0;
  }
  return length;
}

// The text with tabs as spaces, and control characters (but the line break) and bytes outside
// well-formed UTF-8 as '?'.
std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out += byte == '\n' ? '\n' : byte == '\t' ? ' ' : (byte < 0x20 || byte == 0x7F) ? '?' : static_cast<char>(byte);
      ++at;
      continue;
    }
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      out += '?';
      ++at;
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {  // C1 controls
      out += '?';
      at += length;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

// Where the longest start of `word` that fits ends (a whole number of characters, one at least),
// moved back to just after its last '/' where it has one.
std::size_t FittingCut(const std::string& word, const Fits& fits) {
  std::vector<std::size_t> ends;  // where each character ends
  for (std::size_t at = 1; at <= word.size(); ++at)
    if (at == word.size() || (static_cast<unsigned char>(word[at]) & 0xC0) != 0x80) ends.push_back(at);
  std::size_t low = 0, high = ends.size() - 1;
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (fits(word.substr(0, ends[middle]))) low = middle;
    else high = middle - 1;
  }
  const std::size_t cut = ends[low];
  const std::size_t slash = word.rfind('/', cut - 1);
  return slash != std::string::npos && slash > 0 ? slash + 1 : cut;
}

void WrapParagraph(const std::string& paragraph, const Fits& fits, std::vector<std::string>& lines) {
  std::string line;
  for (std::size_t at = 0; at <= paragraph.size();) {
    std::size_t space = paragraph.find(' ', at);
    if (space == std::string::npos) space = paragraph.size();
    std::string word = paragraph.substr(at, space - at);
    at = space + 1;
    if (word.empty()) continue;
    if (!line.empty()) {
      std::string joined = line + ' ' + word;
      if (fits(joined)) {
        line = std::move(joined);
        continue;
      }
      lines.push_back(std::move(line));
      line.clear();
    }
    while (!fits(word)) {
      const std::size_t cut = FittingCut(word, fits);
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
    }
    line = std::move(word);
  }
  lines.push_back(std::move(line));
}

int TextWidth(const FontSpec& font, const std::string& text) { return RenderText(font, text)->Width; }

// The message as the window shows it: wrapped, at most MaxLines, the last one ending in "..."
// where some was left out.
std::vector<std::string> ShownLines(const std::string& message) {
  const FontSpec font = ErrorReportForm::MessageFont();
  const Fits fits = [&](const std::string& text) { return TextWidth(font, text) <= ErrorReportForm::MaxTextWidth; };
  bool cut = message.size() > MaxMessageBytes;
  std::vector<std::string> lines =
      WrapText(font, cut ? message.substr(0, MaxMessageBytes) : message, ErrorReportForm::MaxTextWidth);
  if (lines.size() > static_cast<std::size_t>(ErrorReportForm::MaxLines)) {
    lines.resize(ErrorReportForm::MaxLines);
    cut = true;
  }
  if (cut) {
    std::string& last = lines.back();
    while (!last.empty() && !fits(last + Ellipsis)) {
      // One character off the end: its continuation bytes, then its first byte.
      while (!last.empty()) {
        const auto byte = static_cast<unsigned char>(last.back());
        last.pop_back();
        if ((byte & 0xC0) != 0x80) break;
      }
    }
    last += Ellipsis;
  }
  return lines;
}

struct Layout {
  int LineHeight = 0;
  int TextTop = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  int ButtonTop = 0;
};

Layout LayOut(const std::vector<std::string>& lines) {
  const FontSpec font = ErrorReportForm::MessageFont();
  Layout layout;
  layout.LineHeight = RenderText(font, "")->Height;
  int textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, TextWidth(font, line));
  const int textHeight = layout.LineHeight * static_cast<int>(lines.size());
  layout.TextTop = Margin + std::max(0, (SignSize - textHeight) / 2);
  layout.ButtonTop = std::max(Margin + SignSize, layout.TextTop + textHeight) + 16;
  layout.ClientWidth = std::max(MinClientWidth, TextLeft + textWidth + Margin);
  layout.ClientHeight = layout.ButtonTop + ButtonHeight + Margin;
  return layout;
}

}  // namespace

std::vector<std::string> WrapText(const FontSpec& font, const std::string& utf8, int width) {
  const std::string text = Printable(utf8);
  const Fits fits = [&](const std::string& line) { return TextWidth(font, line) <= width; };
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    WrapParagraph(text.substr(start, end == std::string::npos ? std::string::npos : end - start), fits, lines);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

FontSpec ErrorReportForm::MessageFont() {
  FontSpec font;
  font.Face = "MS Shell Dlg 2";
  font.Points = 9;
  return font;
}

ErrorReportForm::ErrorReportForm(const std::string& title, const std::string& message)
    : lines_(ShownLines(message)),
      form_("ErrorReport", title, LayOut(lines_).ClientWidth, LayOut(lines_).ClientHeight) {
  const Layout layout = LayOut(lines_);
  form_.BackColour = {240, 240, 240};

  auto& sign = form_.Add<Shape>("ErrorSign");
  sign.ShapeKind = Shape::Kind::Circle;
  sign.Left = Margin;
  sign.Top = Margin;
  sign.Width = SignSize;
  sign.Height = SignSize;
  sign.BorderWidth = SignSize / 2;  // a ring as wide as the radius: the whole disc
  sign.BorderColour = {200, 32, 32};
  for (int stroke = 0; stroke < 2; ++stroke) {
    auto& line = form_.Add<Line>(stroke == 0 ? "ErrorCross1" : "ErrorCross2");
    const int near = 10, far = SignSize - 11;
    line.X1 = Margin + near;
    line.X2 = Margin + far;
    line.Y1 = Margin + (stroke == 0 ? near : far);
    line.Y2 = Margin + (stroke == 0 ? far : near);
    line.BorderWidth = 3;
    line.BorderColour = {255, 255, 255};
  }

  for (std::size_t i = 0; i < lines_.size(); ++i) {
    auto& label = form_.Add<Label>("MessageLine" + std::to_string(i + 1));
    label.Left = TextLeft;
    label.Top = layout.TextTop + layout.LineHeight * static_cast<int>(i);
    label.ForeColour = {0, 0, 0};
    label.Font = MessageFont();
    label.AutoSize = true;
    label.SetCaption(lines_[i]);
  }

  OK = &form_.Add<Button>("OKButton");
  OK->Left = (layout.ClientWidth - ButtonWidth) / 2;
  OK->Top = layout.ButtonTop;
  OK->Width = ButtonWidth;
  OK->Height = ButtonHeight;
  OK->Caption = "OK";
  OK->BackColour = {225, 225, 225};
  OK->Font = MessageFont();
  OK->Default = true;
  OK->Cancel = true;
  OK->OnClick = [this] { form_.Close(); };
}

}  // namespace platform
