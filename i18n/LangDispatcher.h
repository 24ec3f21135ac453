#pragma once

#include <memory>

#include <QObject>
#include <QStringList>

class QTranslator;

namespace orbex::i18n {

// Language numbers handed over by the host.
enum Language { Portuguese = 1, Spanish = 2, English = 3 };

// The module's translation dispatcher (the data module's `siLangDispatcher_Main`).
// Setting the active language installs the compiled-in catalogue of that language into
// the application; every window then gets QEvent::LanguageChange and retranslates.
// Catalogues hold the report window base's captions and hints (context "TF_Print_Form5")
// and the standard dialog texts (context "MessageDialogs"); messages raised by code are
// never translated. Beside its own catalogue it installs Qt's shipped translation of the
// language (qt_pt_BR.qm, qt_es.qm: Qt's dialogs and standard buttons, so the print dialog
// says "Imprimir"), from Qt's translations folder or a "translations" folder beside the
// host's executable; English needs none. Only one dispatcher should exist at a time.
class LangDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LangDispatcher(QObject* parent = nullptr);
    ~LangDispatcher() override; // removes its catalogue: the texts go back to Portuguese

    // 1 Portuguese, 2 Spanish, 3 English. Setting the number already active does nothing.
    // A number outside 1..3 selects Portuguese.
    void setActiveLanguage(int language);
    int activeLanguage() const { return m_active; }

    int languageCount() const { return m_names.size(); }
    QStringList languageNames() const { return m_names; } // in number order
    QString currentLanguageName() const { return m_names.value(m_active - 1); }

    // The resource path of a language's compiled catalogue (":/i18n/orbex_es.qm").
    static QString catalogueResource(int language);
    // The name of Qt's own catalogue for a language ("qt_pt_BR"); empty for English.
    static QString qtCatalogueName(int language);
    // The file of Qt's catalogue that is installed now; empty when none was found.
    QString qtCatalogueFile() const { return m_qtFile; }

signals:
    void activeLanguageChanged(int language);

private:
    void installCatalogue();
    void installQtCatalogue();

    int m_active = Portuguese;
    QStringList m_names;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
    QString m_qtFile;
};

} // namespace orbex::i18n
