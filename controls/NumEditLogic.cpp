#include "controls/NumEditLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace orbex::controls {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isClipboardKey(QChar c)
{
    return c == QChar(NumKey::Copy) || c == QChar(NumKey::Paste) || c == QChar(NumKey::Cut);
}

} // namespace

NumFormat NumFormat::fromLocale(const QLocale& locale)
{
    NumFormat f;
    const QString point = locale.decimalPoint();
    f.decimalSeparator = point.isEmpty() ? QChar(u'.') : point.front();
    f.groupSeparator = locale.groupSeparator();
    return f;
}

double NumEditLogic::TextToValue(const QString& text) const
{
    if (!componentName.isEmpty() && text == componentName)
        return 0;

    // The digits go into a C-locale string ("0" first so it is never empty); the
    // conversion then does not depend on the process locale.
    std::string digits = "0";
    digits.reserve(text.size() + 1);
    size_t intDigits = 1;
    bool seenSeparator = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
            digits.push_back(char(c.unicode()));
            if (!seenSeparator)
                ++intDigits;
        } else if (c == format.decimalSeparator && !seenSeparator) {
            digits.push_back('.');
            seenSeparator = true;
        }
    }

    double number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number,
                                           std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Too many digits for a double: saturate instead of failing, so the value stays a
        // number every caller can compare and print. A long run of zeros after the
        // separator underflows to 0.
        const size_t firstNonZero = digits.find_first_not_of('0');
        const bool hasWholePart = firstNonZero != std::string::npos && firstNonZero < intDigits;
        number = hasWholePart ? std::numeric_limits<double>::max() : 0.0;
    } else if (ec != std::errc()) {
        number = 0;
    }

    if (digits != "0" && text.startsWith(u'-'))
        number = -number;
    // -0 reads as plain 0, so it never shows a sign of its own.
    return number == 0 ? 0.0 : number;
}

QString NumEditLogic::editForm(double value) const
{
    if (!std::isfinite(value))
        value = 0;
    QString s = QString::number(value, 'f', decimals);
    // A value that rounds to zero is written without a sign.
    if (s.startsWith(u'-')) {
        bool allZero = true;
        for (qsizetype i = 1; i < s.size() && allZero; ++i)
            allZero = s.at(i) == u'0' || s.at(i) == u'.';
        if (allZero)
            s.remove(0, 1);
    }
    const qsizetype dot = s.indexOf(u'.');
    if (dot >= 0)
        s[dot] = format.decimalSeparator;
    return s;
}

QString NumEditLogic::displayForm(double value, bool showSeparator) const
{
    QString s = editForm(value);
    if (!showSeparator || format.groupSeparator.isEmpty())
        return s;
    const qsizetype start = s.startsWith(u'-') ? 1 : 0;
    qsizetype end = s.indexOf(format.decimalSeparator);
    if (end < 0)
        end = s.size();
    for (qsizetype pos = end - 3; pos > start; pos -= 3)
        s.insert(pos, format.groupSeparator);
    return s;
}

NumEditLogic::KeyOutcome NumEditLogic::FilterKey(const NumEditState& state, QChar key) const
{
    const QChar sep = format.decimalSeparator;
    if (key == u',' || key == u'.')
        key = sep;

    const bool sepTypeable = sep == u',' || sep == u'.';
    bool allowed = isDigit(key) || (key == sep && sepTypeable) || key == u'-'
                   || key == QChar(NumKey::Backspace) || isClipboardKey(key);

    // Nothing goes in front of the minus sign.
    if (allowed && key != u'-' && state.selStart == 0 && state.selLength == 0
        && isNegative(state.text))
        allowed = false;

    if (allowed && key == sep && decimals == 0)
        allowed = false;

    if (!allowed)
        return {QChar(), true};
    return {key, false};
}

void NumEditLogic::ToggleSign(NumEditState& state, QChar& key) const
{
    // With the whole text selected the minus is typed and replaces it.
    if (state.wholeTextSelected())
        return;
    const qsizetype oldLength = state.text.size();
    const int caret = state.selStart;
    const double value = TextToValue(state.text);
    if (value > 0)
        state.text.prepend(u'-');
    else if (value < 0)
        state.text.remove(0, 1);
    // Keep the caret beside the same digit.
    const qsizetype newCaret = caret + state.text.size() - oldLength;
    state.selStart = int(std::clamp<qsizetype>(newCaret, 0, state.text.size()));
    state.selLength = 0;
    key = QChar();
}

void NumEditLogic::TypeDecimalSeparator(NumEditState& state, QChar& key) const
{
    const qsizetype length = state.text.size();
    const qsizetype position = state.text.indexOf(format.decimalSeparator) + 1;
    if (state.wholeTextSelected())
        return;
    if (position > 0) {
        // A second separator is never typed: it jumps into the decimals.
        state.selStart = int(position);
        state.selLength = 0;
        key = QChar();
        return;
    }
    if (state.selStart + qsizetype(decimals) < length) {
        // Only `decimals` digits may follow the separator about to be typed.
        state.text.truncate(state.selStart + decimals);
        state.selLength = 0;
    }
}

void NumEditLogic::LimitDecimals(NumEditState& state, QChar& key, bool& beep) const
{
    // Copy and cut never add a character, and a paste inserts the clipboard text as it
    // stands (pasted text is not filtered anywhere): dropping the last decimal for them
    // would only lose a digit.
    if (isClipboardKey(key))
        return;
    const qsizetype length = state.text.size();
    const qsizetype position = state.text.indexOf(format.decimalSeparator) + 1;
    if (position <= 0 || state.selStart < position || length - position < decimals
        || state.selLength != 0)
        return;
    if (state.selStart < length) {
        state.text.chop(1);
    } else {
        key = QChar();
        beep = true;
    }
}

NumEditLogic::KeyOutcome NumEditLogic::KeyPress(NumEditState& state, QChar key) const
{
    KeyOutcome out = FilterKey(state, key);
    if (out.key.isNull())
        return out;
    if (out.key == u'-')
        ToggleSign(state, out.key);
    else if (out.key == format.decimalSeparator)
        TypeDecimalSeparator(state, out.key);
    if (!out.key.isNull() && out.key != QChar(NumKey::Backspace))
        LimitDecimals(state, out.key, out.beep);
    return out;
}

void NumEditLogic::typeIntoEdit(NumEditState& state, QChar key, QString& clipboard)
{
    const auto replaceSelection = [&state](const QString& with) {
        state.text.replace(state.selStart, state.selLength, with);
        state.selStart += int(with.size());
        state.selLength = 0;
    };
    switch (key.unicode()) {
    case NumKey::Backspace:
        if (state.selLength > 0) {
            replaceSelection(QString());
        } else if (state.selStart > 0) {
            state.text.remove(state.selStart - 1, 1);
            --state.selStart;
        }
        return;
    case NumKey::Copy:
        if (state.selLength > 0)
            clipboard = state.text.mid(state.selStart, state.selLength);
        return;
    case NumKey::Cut:
        if (state.selLength > 0) {
            clipboard = state.text.mid(state.selStart, state.selLength);
            replaceSelection(QString());
        }
        return;
    case NumKey::Paste: replaceSelection(clipboard); return;
    default:
        if (key.unicode() >= 32)
            replaceSelection(QString(key));
        return;
    }
}

bool NumEditLogic::type(NumEditState& state, QChar key, QString& clipboard) const
{
    const KeyOutcome out = KeyPress(state, key);
    if (!out.key.isNull())
        typeIntoEdit(state, out.key, clipboard);
    return out.beep;
}

bool NumEditLogic::CheckRange(double value, double minValue, double maxValue)
{
    if (minValue == 0 && maxValue == 0)
        return true;
    return !(value > maxValue || value < minValue);
}

} // namespace orbex::controls
