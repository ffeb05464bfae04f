#include "cli/Cli.h"

#include "cli/CliCommands.h"

#include <QCoreApplication>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

QString usageText() {
    return u"Использование: skyledger-cli [--dir ПАПКА] [--today ДД.ММ.ГГГГ] [--json] КОМАНДА ...\n"
           u"Команды:\n"
           u"  ensure                          создать аэротетрадь, если её нет\n"
           u"  calc ИМЯ=ЗНАЧЕНИЕ ...           расчёт СМУ по полям формы\n"
           u"  record ИМЯ=ЗНАЧЕНИЕ ...         расчёт и запись полёта в аэротетрадь\n"
           u"  import ФАЙЛ.csv                 записать полёты из CSV-файла\n"
           u"  totals --period ПЕРИОД [--from ДАТА --to ДАТА] [--print ФАЙЛ.pdf]\n"
           u"                                  подбить итоги (current-month, last-month,\n"
           u"                                  current-year, last-year, range)\n"
           u"  dump [--file ПУТЬ] ЛИСТ [ДИАПАЗОН]  показать ячейки листа\n"
           u"  resave ВХОД.xls ВЫХОД.xls       прочитать книгу и записать заново\n"
           u"  tables import|export ПАПКА      справочные таблицы из CSV или в CSV\n"
           u"  check                           проверить аэротетрадь: все ошибки с их местом\n"
           u"  currency                        сроки допусков по правилам Currency.csv\n"
           u"  backups [restore ID]            резервные копии аэротетради; вернуть копию\n"
           u"  undo                            отменить последнюю запись в аэротетрадь\n"
           u"  chart --year ГГГГ --out ФАЙЛ.png|ФАЙЛ.pdf\n"
           u"                                  налёт года по месяцам: рисунок и цифры\n"
           u"  squadron --period ПЕРИОД [--from ДАТА --to ДАТА] --out СВОДКА.xls АЭРОТЕТРАДЬ.xls|ПАПКА ...\n"
           u"                                  сводка налёта лётчиков эскадрильи за период\n"
           u"Коды завершения: 0 успех, 1 отказ (с сообщением), 2 неверные аргументы.\n"_s;
}

int runCli(const QStringList& args, const QString& defaultDir, const QDate& today, QTextStream& out,
           QTextStream& err) {
    using Command = std::function<int(CliContext&, const QStringList&)>;
    static const std::map<QString, Command> commands = {
        {u"ensure"_s, cmdEnsure},     {u"calc"_s, cmdCalc},         {u"record"_s, cmdRecord},
        {u"import"_s, cmdImport},     {u"totals"_s, cmdTotals},     {u"dump"_s, cmdDump},
        {u"resave"_s, cmdResave},     {u"tables"_s, cmdTables},     {u"check"_s, cmdCheck},
        {u"currency"_s, cmdCurrency}, {u"backups"_s, cmdBackups},   {u"undo"_s, cmdUndo},
        {u"chart"_s, cmdChart},       {u"squadron"_s, cmdSquadron},
    };

    CliContext ctx{defaultDir, today, false, out, err};
    qsizetype i = 0;
    for (; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == u"--help" || a == u"-h") {
            out << usageText();
            return ExitOk;
        } else if (a == u"--json") {
            ctx.json = true;
        } else if (a == u"--dir" || a == u"--today") {
            if (i + 1 >= args.size()) {
                err << u"После "_s << a << u" нужно значение."_s << Qt::endl;
                return ExitBadArguments;
            }
            const QString value = args.at(++i);
            if (a == u"--dir") {
                ctx.programDir = value;
            } else {
                const QDate d = QDate::fromString(value, u"dd.MM.yyyy"_s);
                if (!d.isValid()) {
                    err << u"Дата «"_s << value << u"» не читается; нужен вид ДД.ММ.ГГГГ."_s << Qt::endl;
                    return ExitBadArguments;
                }
                ctx.today = d;
            }
        } else if (a.startsWith(u"--")) {
            err << u"Неизвестный параметр "_s << a << Qt::endl << usageText();
            return ExitBadArguments;
        } else {
            break;
        }
    }
    if (i >= args.size()) {
        err << usageText();
        return ExitBadArguments;
    }
    const auto it = commands.find(args.at(i));
    if (it == commands.end()) {
        err << u"Неизвестная команда «"_s << args.at(i) << u"»."_s << Qt::endl << usageText();
        return ExitBadArguments;
    }
    return it->second(ctx, args.mid(i + 1));
}

int runCliProcess() {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const int status = runCli(args, QCoreApplication::applicationDirPath(), QDate::currentDate(), out, err);
    out.flush();
    err.flush();
    return status;
}

} // namespace skyledger::cli
