#pragma once

#include <QVector>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class frm_Records;
}

namespace qv {
class RunRecordModel;
struct RunRecord;
} // namespace qv

// The run records: every ended backup, newest first, for all jobs or the one picked in
// "Combo1"; failures marked. Opened from the main window's menu "备份记录"; one at a time.
class frm_Records : public QWidget {
    Q_OBJECT
public:
    explicit frm_Records(QWidget* parent = nullptr);
    ~frm_Records() override;

    // Shows the window owned by `owner` (made on first use), brought to the front and reloaded.
    static frm_Records* ShowWindow(QWidget* owner);

    // Reads the records again, keeping the job picked.
    void Reload();
    // Shows one job's records (nothing: every job's).
    void ShowJob(std::optional<qint64> jobNumber);
    std::optional<qint64> shownJob() const;

    qv::RunRecordModel* model() const { return model_; }

private:
    void fillJobChoices(const QVector<qv::RunRecord>& all);

    std::unique_ptr<Ui::frm_Records> ui;
    qv::RunRecordModel* model_;
    bool filling_ = false;
};
