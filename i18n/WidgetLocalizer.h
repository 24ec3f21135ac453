#pragma once

#include <memory>

#include <QString>

class QTranslator;

namespace orbex::i18n {

// Translated texts for Qt's own widgets (context menus of edits, dialog buttons, ...):
// an optional catalogue file beside the host's executable, kind of the data module's
// grid localizer `cxLocalizer`. The file is a compiled Qt catalogue (.qm) such as Qt's
// own qtbase_es.qm renamed; it stays installed for the localizer's lifetime, whatever the
// dispatcher's language.
class WidgetLocalizer
{
public:
    static constexpr const char* kFileName = "orbex_qt_widgets.qm";

    WidgetLocalizer();
    ~WidgetLocalizer(); // removes the catalogue

    // Loads kFileName from `directory` (by default the folder of the process's executable).
    // Returns false, and stays inactive, when there is no such file; throws
    // std::runtime_error when the file exists but is not a readable catalogue.
    bool load(const QString& directory = {});

    bool isActive() const { return m_translator != nullptr; }
    QString filePath() const { return m_filePath; }

private:
    std::unique_ptr<QTranslator> m_translator;
    QString m_filePath;
};

} // namespace orbex::i18n
