#include "i18n/LangDispatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

// The catalogues are compiled into this static library; a host linking it gets them
// registered through this call, which a static library cannot make by itself.
static void initCatalogues()
{
    Q_INIT_RESOURCE(orbex_i18n_translations);
}

namespace orbex::i18n {

LangDispatcher::LangDispatcher(QObject* parent)
    : QObject(parent),
      m_names{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}
{
    initCatalogues();
    setObjectName(QStringLiteral("siLangDispatcher_Main"));
    // The module's own texts start in Portuguese without a catalogue; Qt's need theirs.
    installQtCatalogue();
}

LangDispatcher::~LangDispatcher()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
}

QString LangDispatcher::qtCatalogueName(int language)
{
    switch (language) {
    case Spanish: return QStringLiteral("qt_es");
    case English: return QString();
    default: return QStringLiteral("qt_pt_BR");
    }
}

void LangDispatcher::installQtCatalogue()
{
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
        m_qtFile.clear();
    }
    const QString name = qtCatalogueName(m_active);
    if (name.isEmpty())
        return;
    // Qt's own folder (Debian's qt6-translations-l10n fills it); a host that ships Qt
    // beside itself keeps the files in "translations" next to its executable.
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 appDir + QStringLiteral("/translations"), appDir};
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(name + QStringLiteral(".qm"));
        if (folder.isEmpty() || !QFileInfo::exists(file))
            continue;
        auto translator = std::make_unique<QTranslator>();
        // qt_pt_BR.qm names the module catalogues (qtbase_pt_BR.qm, ...) it is made of.
        if (translator->load(file)) {
            QCoreApplication::installTranslator(translator.get());
            m_qtTranslator = std::move(translator);
            m_qtFile = file;
            return;
        }
    }
}

QString LangDispatcher::catalogueResource(int language)
{
    switch (language) {
    case Spanish: return QStringLiteral(":/i18n/orbex_es.qm");
    case English: return QStringLiteral(":/i18n/orbex_en.qm");
    default: return QStringLiteral(":/i18n/orbex_pt.qm");
    }
}

void LangDispatcher::setActiveLanguage(int language)
{
    if (language < Portuguese || language > English)
        language = Portuguese;
    if (language == m_active)
        return;
    m_active = language;
    installCatalogue();
    emit activeLanguageChanged(m_active);
}

void LangDispatcher::installCatalogue()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(catalogueResource(m_active))) {
        QCoreApplication::installTranslator(translator.get());
        m_translator = std::move(translator);
    }
    installQtCatalogue();
    // Qt posts LanguageChange to the top-level windows; deliver it now, so every open
    // window shows the new language when this call returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

} // namespace orbex::i18n
