// Plays arbitrary edit sessions on the numeric edit rules: typed keys, selections,
// pasted or written texts and values. Reading the value must never fail or give
// anything but a finite number, and the rules must keep the caret and selection inside
// the text.
#include "controls/NumEditLogic.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using orbex::controls::NumEditLogic;
using orbex::controls::NumEditState;
using orbex::controls::NumFormat;

namespace {

class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) { }
    bool atEnd() const { return m_pos >= m_size; }
    uint8_t byte() { return atEnd() ? 0 : m_data[m_pos++]; }
    QString text()
    {
        const size_t n = std::min<size_t>(byte(), m_size - m_pos);
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(m_data + m_pos),
                                            qsizetype(n));
        m_pos += n;
        return s;
    }
    double number()
    {
        uint8_t bytes[8] = {};
        for (uint8_t& b : bytes)
            b = byte();
        double d;
        std::memcpy(&d, bytes, sizeof d);
        return d;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The keys a user can send, weighted towards those the rules care about.
const char16_t kKeys[] = {u'0', u'1', u'5', u'9', u',', u'.', u'-', 8,
                          3,    22,   24,   u' ', u'a', 13,   1,    27};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkState(const NumEditLogic& rules, const NumEditState& s)
{
    check(s.selStart >= 0 && s.selLength >= 0);
    check(s.selStart + s.selLength <= s.text.size());
    check(std::isfinite(rules.TextToValue(s.text)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    NumEditLogic rules;
    const uint8_t settings = in.byte();
    rules.decimals = settings % 6;
    if (settings & 0x40)
        rules.format = {u',', QStringLiteral(".")};
    else if (settings & 0x80)
        rules.format = {QChar(0x066B), QString(QChar(0x066C))};
    if (settings & 0x20)
        rules.componentName = QStringLiteral("NumEdit1");
    const bool showSeparator = settings & 0x10;

    NumEditState state;
    QString clipboard;
    while (!in.atEnd()) {
        const uint8_t op = in.byte();
        switch (op % 8) {
        case 0:
        case 1:
        case 2:
        case 3: rules.type(state, QChar(kKeys[in.byte() % std::size(kKeys)]), clipboard); break;
        case 4: {
            // Any character at all, as a key.
            const char16_t raw = char16_t(in.byte() | (in.byte() << 8));
            rules.type(state, QChar(raw), clipboard);
            break;
        }
        case 5: {
            const int len = int(state.text.size());
            state.selStart = len ? in.byte() % (len + 1) : 0;
            state.selLength = (len - state.selStart) ? in.byte() % (len - state.selStart + 1) : 0;
            break;
        }
        case 6:
            if (op & 0x80)
                clipboard = in.text();
            else
                state = {in.text(), 0, 0};
            break;
        case 7: {
            // Written values read back as themselves within the decimals shown.
            const double v = in.number();
            state = {rules.editForm(v), 0, 0};
            const double back = rules.TextToValue(state.text);
            check(std::isfinite(back));
            if (std::isfinite(v) && std::fabs(v) < 1e15)
                check(std::fabs(back - v)
                      <= 0.5 * std::pow(10.0, -rules.decimals) + 1e-9 * std::fabs(v));
            check(!rules.displayForm(v, showSeparator).isEmpty());
            break;
        }
        }
        checkState(rules, state);
    }
    (void)rules.displayForm(rules.TextToValue(state.text), showSeparator);
    return 0;
}
