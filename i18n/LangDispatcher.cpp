#include "i18n/LangDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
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
}

LangDispatcher::~LangDispatcher()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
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
    // Qt posts LanguageChange to the top-level windows; deliver it now, so every open
    // window shows the new language when this call returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

} // namespace orbex::i18n
