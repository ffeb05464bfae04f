// Writes the generated logbook of N flights (the benchmarks' one) to a file, for the whole-process
// timings of bench/whole_process.py.
#include "support/GeneratedLogbook.h"
#include "workbook/biff/XlsSave.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int flights = args.size() == 3 ? args[2].toInt(&ok) : 0;
    if (!ok || flights < 0) {
        QTextStream(stderr) << "usage: make_logbook OUT.xls FLIGHTS\n";
        return 2;
    }
    const skyledger::Status saved =
        skyledger::xls::saveWorkbook(skyledger::test::generatedLogbook(flights), args[1]);
    if (!saved) {
        QTextStream(stderr) << saved.error().text() << '\n';
        return 1;
    }
    return 0;
}
