/*
 * Builds a text snapshot of the module from its shared references, its creation and destruction
 * logs and its services. It can be taken before or after LibExit: references that may be gone are
 * tested first and give an empty value or 0, and the connection lines are left out without a data
 * module. The key "param" repeats, once per connection parameter, so a reader must not keep just
 * one value per key.
 */
#include "module/ModuleState.h"

#include <QStringList>

#include "db/Database.h"
#include "module/Library.h"
#include "module/LibraryParts.h"
#include "module/ModuleApplication.h"

namespace orbex::module {

namespace {
// Gives the run-time class name without namespaces: "orbex::TF_Erro" is split at "::" and its last
// part, "TF_Erro", is kept.
template <class T> QString classe(T* object)
{
    return object ? QString::fromLatin1(object->metaObject()->className())
                        .section(QStringLiteral("::"), -1)
                  : QString();
}

// Reads the number abreRControleAmostra stored on the window as a dynamic property; a window
// without that property gives "0", a null pointer an empty text.
QString serial(const QObject* window)
{
    return window ? QString::number(window->property("orbexSerial").toInt()) : QString();
}
} // namespace

QString estadoDoModulo()
{
    QStringList lines;
    auto add = [&lines](const QString& key, const QString& value) {
        // Values stay on one line.
        QString flat = value;
        flat.replace(QLatin1Char('\r'), QLatin1String("\\r"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"));
        lines.append(key + QLatin1Char('=') + flat);
    };
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };

    ModuleApplication* application = ModuleApplication::instance();
    add(QStringLiteral("loaded"), flag(application));
    add(QStringLiteral("qtApplicationOwned"),
        flag(application && application->ownsQtApplication()));
    add(QStringLiteral("applicationWindow"), flag(application && application->window()));
    add(QStringLiteral("created"), creationLog().join(QLatin1Char(',')));
    add(QStringLiteral("destroyed"), destructionLog().join(QLatin1Char(',')));
    add(QStringLiteral("F_PesquisaGlobal"), classe(F_PesquisaGlobal));
    add(QStringLiteral("F_PesquisaGlobal2"), classe(F_PesquisaGlobal2));
    add(QStringLiteral("F_PesquisaGlobal5"), classe(F_PesquisaGlobal5));
    add(QStringLiteral("F_PesquisaGlobal5Report"), classe(F_PesquisaGlobal5Report));
    add(QStringLiteral("F_Erro"), classe(F_Erro));
    add(QStringLiteral("DataModule_Library"), classe(DataModule_Library));

    QStringList alive, visible;
    if (application) {
        for (QObject* object : application->ownedObjects()) {
            // The application object also owns the search dialogs, the error window and the data
            // module, so the cast picks out the R210 windows.
            if (auto* window = qobject_cast<TF_RControleAmostra*>(object)) {
                alive.append(serial(window));
                if (window->isVisible())
                    visible.append(serial(window));
            }
        }
    }
    add(QStringLiteral("r210Windows"), alive.join(QLatin1Char(',')));
    add(QStringLiteral("r210Visible"), visible.join(QLatin1Char(',')));
    // This serial can be missing from r210Windows: the reference is set as soon as the window is
    // created, but ownership is handed over only after both clocks are read, and not at all when
    // the clock warning is shown.
    add(QStringLiteral("F_RControleAmostra"), serial(F_RControleAmostra.data()));

    // database1() dereferences DataModule_Library, so this test must come before it.
    if (DataModule_Library) {
        db::Database& database = database1();
        add(QStringLiteral("handle"), flag(database.handle()));
        add(QStringLiteral("adopted"), flag(database.isAdopted()));
        for (const QString& line : database.params()) {
            // A password never leaves the module, not even in this report.
            const QString name = line.section(QLatin1Char('='), 0, 0);
            // Case and surrounding spaces in the key do not matter. "PASSWORD=abc" has 12
            // characters against 8 + 1, so it is masked; "PASSWORD=" has exactly 9 and is printed
            // unchanged, which shows that the value is empty.
            const bool secret = name.trimmed().compare(u"PASSWORD", Qt::CaseInsensitive) == 0
                                && line.size() > name.size() + 1;
            add(QStringLiteral("param"), secret ? name + QStringLiteral("=***") : line);
        }
    }
    add(QStringLiteral("language"), QString::number(idiomaAtivo()));
    add(QStringLiteral("languageName"), nomeIdiomaAtivo());
    add(QStringLiteral("localizer"), flag(localizadorAtivo()));
    add(QStringLiteral("errorHandler"), flag(tratadorDeErrosInstalado()));
    add(QStringLiteral("shortDateFormat"), shortDateFormat());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace orbex::module
