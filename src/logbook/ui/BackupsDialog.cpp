/*
 * Lists the backups of one logbook file in a read-only table and puts the selected one back.
 * fill() rebuilds the rows from describeBackups() and stores the backup's id in the cells;
 * restoreSelected() takes that id from the selection, asks for confirmation and hands it to
 * restoreBackup(). After a success the table is filled again. The constructor creates the table
 * and the restore button before it calls fill(), which uses both.
 */
#include "logbook/ui/BackupsDialog.h"

#include "base/UserDialogs.h"
#include "gui/WindowPlacement.h"
#include "logbook/BackupRestore.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

const QString kTitle = u"Резервные копии"_s;

} // namespace

// dialogs is kept as a reference, so the object behind it must outlive this dialog.
BackupsDialog::BackupsDialog(const QString& logbookPath, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), logbookPath_(logbookPath), dialogs_(dialogs) {
    setObjectName(u"frmBackups"_s);
    setWindowTitle(kTitle);
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(u"lstBackups"_s);
    table_->setHorizontalHeaderLabels(
        {u"Время"_s, u"Перед чем"_s, u"Полётов"_s, u"Последний полёт"_s, u"Размер, байт"_s});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // Every column as wide as its texts, the last one taking the rest, after every filling too.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);

    // The Close button has the reject role and so ends the dialog through rejected(); the restore
    // button has ActionRole, which leaves the dialog open after a restore.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    restore_ = buttons->addButton(u"Восстановить"_s, QDialogButtonBox::ActionRole);
    restore_->setObjectName(u"cmdRestore"_s);
    connect(restore_, &QPushButton::clicked, this, &BackupsDialog::restoreSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resizeWithinScreen(this, QSize(720, 360));
    fill();
}

// On a refill setRowCount() drops surplus rows, and setItem() deletes the item it replaces, so no
// old cell is left over.
void BackupsDialog::fill() {
    const QList<BackupListing> backups = describeBackups(logbookPath_);
    table_->setRowCount(static_cast<int>(backups.size()));
    for (int row = 0; row < backups.size(); ++row) {
        const BackupListing& b = backups[row];
        // The order of the texts must match the header labels set in the constructor. flights is
        // optional: a count of zero shows as "0", while no value shows as "не читается".
        const QStringList cells{b.backup.time.toString(u"dd.MM.yyyy HH:mm:ss"_s),
                                b.backup.before.text().isEmpty() ? u"—"_s : b.backup.before.text(),
                                b.flights ? QString::number(*b.flights) : u"не читается"_s,
                                b.lastFlight.isEmpty() ? u"—"_s : b.lastFlight,
                                QString::number(b.backup.bytes)};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            item->setData(Qt::UserRole, b.backup.id);
            table_->setItem(row, col, item);
        }
    }
    // With no backups nothing is selected and the restore button is disabled.
    if (!backups.isEmpty()) table_->selectRow(0);
    restore_->setEnabled(!backups.isEmpty());
}

void BackupsDialog::restoreSelected() {
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty()) return;
    // Any cell of the row will do here, since fill() gave them all the id; the time shown to the
    // user stands in column 0.
    const QString id = selected.first()->data(Qt::UserRole).toString();
    const QString when = table_->item(selected.first()->row(), 0)->text();
    if (!dialogs_.askYesNo(
            kTitle,
            u"Восстановить аэротетрадь из копии от %1? Нынешний файл будет сохранён как ещё одна "
            u"резервная копия."_s.arg(when),
            MessageIcon::Question))
        return;
    const auto restored = restoreBackup(logbookPath_, id);
    if (!restored) {
        dialogs_.tell(kTitle, restored.error().text(), MessageIcon::Critical);
        return;
    }
    dialogs_.tell(kTitle, u"Аэротетрадь восстановлена из копии от %1."_s.arg(when), MessageIcon::Information);
    // As the question says, the restore keeps the present file as one more backup, so the list is
    // read anew.
    fill();
}

} // namespace skyledger
