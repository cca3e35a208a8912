/*
 * Shows the stored run records in a table, for every job or for the one picked in Combo1. Reload
 * is the single path: it reads all records, rebuilds the job choices around the current pick,
 * filters, hands the rows to RunRecordModel and puts a count or the read error into Label2. The
 * filling_ flag keeps the combo's own change signal from re-entering Reload while the choices are
 * rebuilt.
 */
#include "backup/ui/frm_Records.h"

#include "backup/data/RunRecordTable.h"
#include "backup/ui/RunRecordModel.h"
#include "backup/ui/WindowCommon.h"
#include "ui_frm_Records.h"

#include <QHeaderView>
#include <QMap>

frm_Records::frm_Records(QWidget* parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::frm_Records>()),
      model_(new qv::RunRecordModel(this)) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frm_Records"));
    setWindowIcon(qv::ApplicationIcon());
    ui->Grid1->setModel(model_);
    ui->Grid1->verticalHeader()->hide();
    ui->Grid1->horizontalHeader()->setHighlightSections(false);
    ui->Grid1->horizontalHeader()->setStretchLastSection(true);
    // One width per column in column order; the last column also stretches with the window.
    const int widths[] = {150, 50, 130, 240, 50, 80, 90};
    for (int c = 0; c < int(std::size(widths)); ++c)
        ui->Grid1->setColumnWidth(c, widths[c]);

    connect(ui->Combo1, &QComboBox::currentIndexChanged, this, [this] {
        // Skipped while fillJobChoices clears and refills the list, whose index changes would
        // otherwise reload from inside a reload.
        if (!filling_)
            Reload();
    });
    connect(ui->Command1, &QPushButton::clicked, this, &frm_Records::Reload);
    connect(ui->Command2, &QPushButton::clicked, this, &QWidget::close);
    qv::ApplyWindowColours(this);
    Reload();
}

frm_Records::~frm_Records() = default;

frm_Records* frm_Records::ShowWindow(QWidget* owner) {
    auto* window = owner ? owner->findChild<frm_Records*>(QStringLiteral("frm_Records"),
                                                          Qt::FindDirectChildrenOnly)
                         : nullptr;
    // A new window loads in its constructor, so only a reused one is reloaded here.
    if (!window)
        window = new frm_Records(owner);
    else
        window->Reload();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

std::optional<qint64> frm_Records::shownJob() const {
    const QVariant data = ui->Combo1->currentData();
    // Item 0, "全部备份任务", carries no data, so it yields no job, meaning every job's records.
    if (!data.isValid())
        return std::nullopt;
    return data.toLongLong();
}

void frm_Records::ShowJob(std::optional<qint64> jobNumber) {
    const int index = jobNumber ? ui->Combo1->findData(*jobNumber) : 0;
    // A number not in the list (-1) or the pick already shown reloads in place, since
    // setCurrentIndex emits no change when the index stays the same.
    if (index >= 0 && index != ui->Combo1->currentIndex())
        ui->Combo1->setCurrentIndex(index); // reloads
    else
        Reload();
}

void frm_Records::fillJobChoices(const QVector<qv::RunRecord>& all) {
    // Every job that has records, deleted ones included (their records stay).
    const std::optional<qint64> picked = shownJob();
    QMap<qint64, QString> names;
    for (const qv::RunRecord& r : all) {
        // The first record seen per job wins, which with records newest first is its newest name;
        // QMap then orders the choices by job number.
        if (!names.contains(r.jobNumber))
            names.insert(r.jobNumber, r.fileName); // the newest name it had
    }
    filling_ = true;
    ui->Combo1->clear();
    ui->Combo1->addItem(QStringLiteral("全部备份任务"));
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        ui->Combo1->addItem(QStringLiteral("序号 %1  %2").arg(it.key()).arg(it.value()), it.key());
    const int index = picked ? ui->Combo1->findData(*picked) : 0;
    // A picked job that no longer has records falls back to item 0, all jobs.
    ui->Combo1->setCurrentIndex(index < 0 ? 0 : index);
    filling_ = false;
}

void frm_Records::Reload() {
    QString error;
    const QVector<qv::RunRecord> all = qv::RunRecordTable::read(std::nullopt, &error);
    fillJobChoices(all);
    QVector<qv::RunRecord> records;
    if (const std::optional<qint64> job = shownJob()) {
        for (const qv::RunRecord& r : all) {
            if (r.jobNumber == *job)
                records.push_back(r);
        }
    } else {
        records = all;
    }
    model_->setRecords(records);
    // For example, five shown records of which two are not ok give "共 5 条记录，其中失败 2 条".
    int failures = 0;
    for (const qv::RunRecord& r : records)
        failures += r.ok ? 0 : 1;
    // A read error replaces the counts in Label2; the table still shows whatever the read
    // returned.
    if (!error.isEmpty())
        ui->Label2->setText(QStringLiteral("无法读取备份记录：") + error);
    else
        ui->Label2->setText(
            QStringLiteral("共 %1 条记录，其中失败 %2 条").arg(records.size()).arg(failures));
}
