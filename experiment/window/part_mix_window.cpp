/*
 * Lets the user set up an experiment for one cell, run it and look through the ranked
 * combinations. run() starts a worker thread that prepares and runs a session, while the window
 * reads two counters on a timer; the finished session comes back as a queued call, and
 * workerEnded() and showResults() fill the window from it. The widgets are touched in the window's
 * own thread only. The worker uses the window's members, so closing or destroying the window first
 * asks it to stop and then joins it.
 */
#include "experiment/window/part_mix_window.h"

#include <QCloseEvent>
#include <QTimer>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "experiment/plant_names.h"
#include "experiment/window/part_mix_charts.h"
#include "forms/messages.h"
#include "jet/database.h"
#include "plant_run/plant_run.h"

namespace {

using experiment::ExperimentResults;
using experiment::Interval;
using experiment::Measure;
using experiment::Summary;

QString text(const std::string& s) { return QString::fromStdString(s); }

// Four significant digits without an exponent: 0.3712, 809.1, 12346.
QString figure(double value) {
  // Infinite and NaN values both show as a dash.
  if (!std::isfinite(value)) return QStringLiteral("\u2013");
  const double magnitude = std::fabs(value);
  // The decimals follow from the power of ten: 809.1 has floor(log10) = 2 and gets 3 - 2 = 1,
  // 0.3712 has -1 and gets 4, and 12346 would get -1, which is raised to 0. Zero is taken apart
  // because it has no logarithm, and 8 caps the length of very small values.
  const int decimals =
      magnitude == 0 ? 0 : std::clamp(3 - static_cast<int>(std::floor(std::log10(magnitude))), 0, 8);
  return QString::number(value, 'f', decimals);
}

// Turns a fraction into a percentage with one decimal: 0.4237 gives 42.4 %.
QString share(double value) {
  return std::isfinite(value) ? QString::number(value * 100, 'f', 1) + QStringLiteral(" %")
                              : QStringLiteral("\u2013");
}

QString interval(const Interval& i) {
  if (std::isnan(i.mean)) return QStringLiteral("\u2013");
  // A mean without a usable half-width, as after a single run, is shown alone.
  if (!i.defined()) return figure(i.mean);
  return figure(i.mean) + QStringLiteral(" \u00b1 ") + figure(i.halfWidth);
}

// The order of the tests matters: the best has nothing to be compared with, and a combination
// without runs stays blank here so that showResults() can put its own note there. The difference
// is read only once `compared` says it was worked out.
QString compared(const Summary& s) {
  if (s.best) return QStringLiteral("best");
  if (s.runs == 0) return QString();
  if (!s.compared) return QStringLiteral("not compared: needs two or more replications");
  return QStringLiteral("%1: %2 (%3 to %4)")
      .arg(s.indistinguishable ? QStringLiteral("not distinguishable") : QStringLiteral("worse"),
           figure(s.difference.mean), figure(s.difference.low()), figure(s.difference.high()));
}

// The legal parts as the screen lists them, each once, as the experiment combines them.
int distinctParts(const QStringList& parts) {
  // Counts 2 for the list 3, 5, 3. The result limits both part type boxes, as a mix cannot hold
  // more types than there are different parts.
  QStringList seen;
  for (const QString& p : parts) {
    if (!seen.contains(p)) seen << p;
  }
  return static_cast<int>(seen.size());
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

PartMixWindow::PartMixWindow(PartMixRequest request, std::string databasePath, QWidget* parent)
    : QWidget(parent, Qt::Window), request_(std::move(request)), database_(std::move(databasePath)) {
  setObjectName(QStringLiteral("partMixExperiment"));
  setWindowTitle(QStringLiteral("Part Mix Experiment"));
  // Closing the window also deletes it, so whoever opened it must not delete it or use its pointer
  // after that.
  setAttribute(Qt::WA_DeleteOnClose);
  // The labels must exist before describeCell() writes to them.
  buildControls();
  describeCell();
}

// Covers a window destroyed without a close event, for instance along with its parent. A
// std::thread that is still joinable when destroyed ends the program, so the join cannot be left
// out.
PartMixWindow::~PartMixWindow() {
  stopRequested_ = true;
  joinWorker();
}

void PartMixWindow::buildControls() {
  auto* layout = new QVBoxLayout(this);
  cell_ = new QLabel(this);
  cell_->setObjectName(QStringLiteral("cell"));
  QFont heading = cell_->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.3);
  cell_->setFont(heading);
  machines_ = new QLabel(this);
  machines_->setObjectName(QStringLiteral("machines"));
  machines_->setWordWrap(true);
  parts_ = new QLabel(this);
  parts_->setObjectName(QStringLiteral("legalParts"));
  parts_->setWordWrap(true);
  layout->addWidget(cell_);
  layout->addWidget(machines_);
  layout->addWidget(parts_);

  // At least 1, so that the boxes have a valid range even when the list of legal parts is empty.
  const int legal = std::max(1, distinctParts(request_.legalParts));
  bool typed = false;
  const int count = request_.typedCount.trimmed().toInt(&typed);
  // A count already typed is taken for both ends if it fits. With 5 legal parts, "2" gives 2 to 2,
  // while "9" or an empty text gives the default 1 to 3; with 2 legal parts the default is 1 to 2.
  typed = typed && count >= 1 && count <= legal;
  auto* settings = new QHBoxLayout;
  fewest_ = new QSpinBox(this);
  fewest_->setObjectName(QStringLiteral("fewestTypes"));
  fewest_->setRange(1, legal);
  fewest_->setValue(typed ? count : 1);
  most_ = new QSpinBox(this);
  most_->setObjectName(QStringLiteral("mostTypes"));
  most_->setRange(1, legal);
  most_->setValue(typed ? count : std::min(legal, 3));
  replications_ = new QSpinBox(this);
  replications_->setObjectName(QStringLiteral("replications"));
  replications_->setRange(1, 1000);
  replications_->setValue(10);
  // run() passes this on as text; nothing here checks that it is a number.
  partsPerRun_ = new QLineEdit(QStringLiteral("1000"), this);
  partsPerRun_->setObjectName(QStringLiteral("parts"));
  partsPerRun_->setMaximumWidth(90);
  measure_ = new QComboBox(this);
  measure_->setObjectName(QStringLiteral("measure"));
  // The enum value travels as the item's data and run() casts it back, so captions and order can
  // change without touching the choice.
  measure_->addItem(QStringLiteral("throughput (highest)"), static_cast<int>(Measure::kThroughput));
  measure_->addItem(QStringLiteral("makespan (shortest)"), static_cast<int>(Measure::kMakespan));
  measure_->addItem(QStringLiteral("mean flow time (shortest)"), static_cast<int>(Measure::kFlow));
  const auto labelled = [&](const QString& caption, QWidget* control) {
    settings->addWidget(new QLabel(caption, this));
    settings->addWidget(control);
  };
  labelled(QStringLiteral("Part types:"), fewest_);
  labelled(QStringLiteral("to"), most_);
  labelled(QStringLiteral("Replications:"), replications_);
  labelled(QStringLiteral("Parts per run:"), partsPerRun_);
  labelled(QStringLiteral("Rank by:"), measure_);
  settings->addStretch(1);
  run_ = button(this, "run", QStringLiteral("Run"));
  stop_ = button(this, "stop", QStringLiteral("Stop"));
  stop_->setEnabled(false);
  settings->addWidget(run_);
  settings->addWidget(stop_);
  layout->addLayout(settings);

  auto* progressRow = new QHBoxLayout;
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progress"));
  // A range of 0 to 1 shows an empty bar; 0 to 0 would show the moving busy indicator that run()
  // uses.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  status_ = new QLabel(QStringLiteral("Not run yet."), this);
  status_->setObjectName(QStringLiteral("status"));
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(status_, 1);
  layout->addLayout(progressRow);

  verdict_ = new QLabel(this);
  verdict_->setObjectName(QStringLiteral("verdict"));
  verdict_->setWordWrap(true);
  layout->addWidget(verdict_);

  // The nine headings must stay in step with the cells that showResults() builds for each row.
  ranking_ = new QTableWidget(0, 9, this);
  ranking_->setObjectName(QStringLiteral("ranking"));
  ranking_->setHorizontalHeaderLabels(
      {QStringLiteral("Rank"), QStringLiteral("Part types"), QStringLiteral("Runs"),
       QStringLiteral("Throughput\n(parts per unit of time)"),
       QStringLiteral("Makespan\n(units of time)"),
       QStringLiteral("Mean flow time\n(units of time)"), QStringLiteral("Bottleneck"),
       QStringLiteral("Busy share\n(working + under repair)"),
       QStringLiteral("Compared with the best\n(paired difference, interval)")});
  // A table row stands for the ranking entry with the same index, and selectedRanking() relies on
  // that: letting the user sort the table would break the link.
  ranking_->setSelectionBehavior(QAbstractItemView::SelectRows);
  ranking_->setSelectionMode(QAbstractItemView::SingleSelection);
  ranking_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ranking_->verticalHeader()->hide();
  ranking_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(ranking_, 3);

  charts_ = new PartMixCharts(this);
  layout->addWidget(charts_, 4);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  useMix_ = button(this, "useMix", QStringLiteral("Use this mix"));
  save_ = button(this, "saveReport", QStringLiteral("Save report..."));
  useMix_->setEnabled(false);
  save_->setEnabled(false);
  actions->addWidget(useMix_);
  actions->addWidget(save_);
  layout->addLayout(actions);

  // The worker counts its finished runs; the window looks at the count a few times a second
  // rather than being told of every run.
  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(100);
  connect(progressTimer_, &QTimer::timeout, this, &PartMixWindow::showProgress);
  connect(run_, &QPushButton::clicked, this, &PartMixWindow::run);
  connect(stop_, &QPushButton::clicked, this, &PartMixWindow::stop);
  connect(useMix_, &QPushButton::clicked, this, &PartMixWindow::useMix);
  connect(save_, &QPushButton::clicked, this, &PartMixWindow::saveReportAs);
  connect(ranking_, &QTableWidget::itemSelectionChanged, this, [this] {
    const int chosen = selectedRanking();
    // The selection can also change while run() empties the table; haveResults_ is false by then,
    // so the handler does not reach for results that are gone.
    if (!haveResults_ || chosen < 0) return;
    const std::size_t index = static_cast<std::size_t>(chosen);
    // A mix can be taken over only if the combination has at least one replication to show for it.
    useMix_->setEnabled(!results()->ranking[index].replications.empty());
    charts_->showMachines(*results(), index);
  });
}

// The cell's id and description, its machines and its legal parts with their names, read
// read-only from the database: the window shows what it is about to compare before any run.
void PartMixWindow::describeCell() {
  cell_->setText(QStringLiteral("Cell %1: %2").arg(request_.cell, request_.description));
  auto opened = jet::Database::Open(database_, jet::OpenMode::kReadOnly);
  // Not fatal: the window stays usable and says why the names are absent.
  if (!opened.ok()) {
    machines_->setText(QStringLiteral("The database could not be read: %1")
                           .arg(text(opened.status().message())));
    return;
  }
  jet::Database& database = *opened.value();
  const auto scan = plantrun::legalParts(database, request_.cell);
  const auto names = experiment::readPlantNames(database, request_.cell.toStdString());
  QStringList machines;
  if (scan) {
    for (int16_t m : scan->machines) {
      // If the names cannot be read, the labels are made from an empty map instead of giving up
      // the list. Labels that come out equal are listed once.
      const QString label = text(experiment::machineLabel(
          names ? names.value().machineNames : std::map<int, std::string>{}, m));
      if (!machines.contains(label)) machines << label;
    }
  }
  machines_->setText(QStringLiteral("Machines: ") +
                     (machines.isEmpty() ? QStringLiteral("none") : machines.join(QStringLiteral(", "))));
  QStringList parts;
  for (const QString& p : request_.legalParts) {
    const QString label =
        text(experiment::partLabel(names ? names.value().partDescriptions : std::map<int, std::string>{},
                                   p.toInt()));
    if (!parts.contains(label)) parts << label;
  }
  parts_->setText(QStringLiteral("Legal parts: ") + parts.join(QStringLiteral(", ")));
}

// Null until a session has been handed over. The pointer leads into session_, so it must not be
// kept across run(), which drops the session.
const ExperimentResults* PartMixWindow::results() const {
  return haveResults_ && session_ ? &session_->results : nullptr;
}

void PartMixWindow::run() {
  if (running()) return;
  // Assigning to a std::thread that is still joinable ends the program, so the previous worker is
  // joined before worker_ is set again.
  joinWorker();
  experiment::ExperimentArguments arguments;
  arguments.cell = request_.cell.toStdString();
  // The two boxes may be filled in either order: 5 to 2 is run as 2 to 5.
  arguments.fewestTypes = std::min(fewest_->value(), most_->value());
  arguments.mostTypes = std::max(fewest_->value(), most_->value());
  arguments.replications = replications_->value();
  arguments.parts = partsPerRun_->text().toStdString();
  arguments.measure = static_cast<Measure>(measure_->currentData().toInt());
  // The flags are reset before the thread starts; a stop left over from the last experiment would
  // otherwise end this one too.
  stopRequested_ = false;
  finished_ = false;
  // Cleared before the session, the table and the charts, so that handlers set off on the way find
  // no results.
  haveResults_ = false;
  session_.reset();
  ranking_->setRowCount(0);
  charts_->clear();
  verdict_->clear();
  run_->setEnabled(false);
  stop_->setEnabled(true);
  useMix_->setEnabled(false);
  save_->setEnabled(false);
  // The number of runs is unknown until the combinations are prepared, so the bar shows activity
  // without a value.
  progress_->setRange(0, 0);
  status_->setText(QStringLiteral("Preparing the combinations..."));
  runsDone_ = 0;
  // Zero tells showProgress() that the preparation is still going on.
  runsTotal_ = 0;
  runClock_.start();
  progressTimer_->start();

  // The settings and the path are copied into the thread, which therefore reads no widget. It does
  // use `this` for the counters and the stop flag, so the window has to outlive it.
  worker_ = std::thread([this, arguments, database = database_] {
    auto prepared = experiment::preparePlantScenarios(database, arguments);
    if (!prepared) {
      // The message is turned into text here and carried by value, because `prepared` is gone by
      // the time the queued call runs.
      const QString refusal = text(experiment::messageOf(prepared));
      QMetaObject::invokeMethod(this, [this, refusal] { workerEnded(refusal); },
                                Qt::QueuedConnection);
      return;
    }
    // Shared ownership lets the queued call below carry the session after this function has
    // returned.
    auto session = std::make_shared<experiment::ExperimentSession>(
        experiment::startSession(arguments, std::move(prepared).value(), nullptr));
    // Set before the first run can finish, so that the window does not see a count without its
    // total.
    runsTotal_ = session->todo.size();
    experiment::runSession(*session, experiment::threadsFor(0), stopRequested_,
                           [this](const experiment::PlannedRun&, const experiment::RunFigures&) {
                             runsDone_.fetch_add(1, std::memory_order_relaxed);
                           });
    // Handed over whole once the worker no longer touches it; a window closed before the hand-over
    // drops the call, and the session with it.
    QMetaObject::invokeMethod(
        this,
        [this, session] {
          session_ = session;
          workerEnded(QString());
        },
        Qt::QueuedConnection);
  });
}

// Only raises the flag and returns, which keeps the window responsive. The worker notices it, ends
// its session and reports through workerEnded() as usual, so the ranking of the finished runs
// still appears.
void PartMixWindow::stop() {
  stopRequested_ = true;
  stop_->setEnabled(false);
  status_->setText(QStringLiteral("Stopping: the runs under way finish, the finished ones are kept..."));
}

void PartMixWindow::showProgress() {
  // A late tick must not write over the final status.
  if (finished_) return;
  const std::size_t done = runsDone_.load(std::memory_order_relaxed);
  const std::size_t total = runsTotal_.load(std::memory_order_relaxed);
  if (total == 0) return;  // still preparing
  const double seconds = static_cast<double>(runClock_.elapsed()) / 1000;
  progress_->setRange(0, static_cast<int>(std::max<std::size_t>(total, 1)));
  progress_->setValue(static_cast<int>(done));
  // The bar keeps moving while the last runs finish, but the text set by stop() stays.
  if (stopRequested_) return;
  QString left;
  // Without a finished run there is no rate to reckon with, and with the last one done nothing is
  // left to estimate.
  if (done > 0 && done < total) {
    // Average time per finished run times the runs left: 20 of 100 done after 5 s gives 5 / 20 *
    // 80 = 20 s. The clock has run since run(), so the preparation counts in the average.
    const double remaining = seconds / static_cast<double>(done) * static_cast<double>(total - done);
    left = remaining < 1 ? QStringLiteral(", less than a second left")
                         : QStringLiteral(", about %1 s left").arg(std::ceil(remaining));
  }
  status_->setText(QStringLiteral("%1 of %2 runs done%3").arg(done).arg(total).arg(left));
}

void PartMixWindow::workerEnded(const QString& refusal) {
  // The worker posts this call as its last act, so the join has next to nothing to wait for.
  joinWorker();
  progressTimer_->stop();
  finished_ = true;
  run_->setEnabled(true);
  stop_->setEnabled(false);
  // After a refusal session_ is still the null that run() left, so results() stays null and the
  // report and mix buttons stay disabled.
  if (!refusal.isEmpty()) {
    progress_->setRange(0, 1);
    progress_->setValue(0);
    status_->setText(QStringLiteral("Not run: %1").arg(refusal));
    return;
  }
  // Must be set before showResults(), which reads the results through results() and returns at
  // once without them.
  haveResults_ = session_ != nullptr;
  showResults();
}

void PartMixWindow::showResults() {
  const ExperimentResults* results = this->results();
  if (!results) return;
  // Counts the runs kept over all combinations against what was planned: 25 combinations with 10
  // replications make 250.
  std::size_t done = 0;
  for (const auto& runs : results->runs) done += runs.size();
  const std::size_t all =
      results->scenarios.size() * static_cast<std::size_t>(results->settings.replications);
  // At least 1, since a range of 0 to 0 would turn the bar into the busy indicator.
  progress_->setRange(0, static_cast<int>(std::max<std::size_t>(all, 1)));
  progress_->setValue(static_cast<int>(done));
  // A single arg() fills both places marked %1.
  status_->setText(results->complete
                       ? QStringLiteral("Finished: %1 of %1 runs done.").arg(all)
                       : QStringLiteral("Stopped: %1 of %2 runs done; the ranking is that of the "
                                        "finished runs.")
                             .arg(done)
                             .arg(all));
  verdict_->setText(text(experiment::verdictText(*results)));

  const auto& s = results->settings;
  ranking_->setRowCount(static_cast<int>(results->ranking.size()));
  for (std::size_t r = 0; r < results->ranking.size(); ++r) {
    const Summary& summary = results->ranking[r];
    const experiment::Scenario& scenario = results->scenarios[summary.scenario];
    QString runs = QString::number(summary.runs);
    if (summary.failedRuns) runs += QStringLiteral(" (+%1 failed)").arg(summary.failedRuns);
    // The note gathers what there is to say: the comparison, then the reason of a failure, joined
    // by a semicolon when both exist. With neither runs nor a failure it says that no run was
    // done.
    QString note = compared(summary);
    if (!summary.failure.empty())
      note += (note.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("failed: ") +
              text(summary.failure);
    else if (summary.runs == 0)
      note = QStringLiteral("no run done");
    // In the order of the headings set in buildControls().
    const QStringList cells = {
        QString::number(summary.rank),
        text(scenario.name) + QStringLiteral(": ") + text(experiment::partsNamed(s, scenario)),
        runs,
        interval(summary.throughput),
        interval(summary.makespan),
        interval(summary.flow),
        summary.bottleneck ? text(experiment::machineLabel(s.machineNames, summary.bottleneck))
                           : QStringLiteral("\u2013"),
        summary.bottleneck ? QStringLiteral("%1 (%2 + %3)")
                                 .arg(share(summary.bottleneckShare.busy()),
                                      share(summary.bottleneckShare.working),
                                      share(summary.bottleneckShare.repair))
                           : QStringLiteral("\u2013"),
        note};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setToolTip(cells[c]);  // a long refusal reads whole here
      ranking_->setItem(static_cast<int>(r), c, item);
    }
  }
  ranking_->resizeColumnsToContents();
  charts_->show(*results);
  save_->setEnabled(true);
  // Selecting the row runs the selection handler, which enables "Use this mix" and draws the
  // machines of that combination. It comes last, when the table is filled, and is left out if the
  // first entry has no run.
  if (!results->ranking.empty() && results->ranking.front().runs > 0) ranking_->selectRow(0);
}

int PartMixWindow::selectedRanking() const {
  const auto rows = ranking_->selectionModel()->selectedRows();
  // Without a selection the first entry, the best ranked, stands in; -1 means there is nothing to
  // choose from.
  if (rows.isEmpty()) return haveResults_ && !results()->ranking.empty() ? 0 : -1;
  return rows.first().row();
}

void PartMixWindow::useMix() {
  const ExperimentResults* results = this->results();
  const int chosen = selectedRanking();
  if (!results || chosen < 0) return;
  const Summary& summary = results->ranking[static_cast<std::size_t>(chosen)];
  // The parts are copied so that the receiver gets a list of its own, independent of the session
  // that goes away with the window.
  std::vector<int16_t> parts;
  for (int p : results->scenarios[summary.scenario].parts) parts.push_back(static_cast<int16_t>(p));
  if (request_.useMix) request_.useMix(parts);
  // Comes last because closing deletes the window, and its members must not be used after that.
  close();
}

bool PartMixWindow::saveReport(const QString& path) {
  const ExperimentResults* results = this->results();
  if (!results) return false;
  // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure on the way
  // leaves an existing report as it was.
  QSaveFile file(path);
  const std::string page = experiment::htmlReport(*results);
  // The steps run in this order and the first that fails ends the chain. A short write counts as a
  // failure too, so a truncated page is not committed.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(page.data(), static_cast<qint64>(page.size())) != static_cast<qint64>(page.size()) ||
      !file.commit()) {
    messages::show(this, QStringLiteral("The report could not be saved to %1: %2")
                             .arg(path, file.errorString()));
    return false;
  }
  return true;
}

void PartMixWindow::saveReportAs() {
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save report"),
      QStringLiteral("part-mix-cell-%1.html").arg(request_.cell), QStringLiteral("HTML page (*.html)"));
  // The path is empty when the dialog was cancelled. The result needs no check, as saveReport()
  // shows its own message.
  if (!path.isEmpty()) saveReport(path);
}

// Blocks the calling thread until the worker returns. Unless the worker is already at its end,
// stopRequested_ has to be set first, or the wait lasts for the whole experiment. Calling it
// again, or with no worker started, does nothing.
void PartMixWindow::joinWorker() {
  if (worker_.joinable()) worker_.join();
}

void PartMixWindow::closeEvent(QCloseEvent* event) {
  // The runs under way finish; nothing is kept of a closed window's experiment.
  stopRequested_ = true;
  // The window waits here for the runs under way, so that no worker is left using its members once
  // it is deleted.
  joinWorker();
  QWidget::closeEvent(event);
}
