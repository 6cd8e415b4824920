/*
 * Writes two one-line files for a part type, both as comma-separated numbers describing its steps
 * as a chain of states. The entry state is 10, the step at position i, counted from 0, has state
 * 11 + i, and the exit state is 99. The line builders only make bytes; filesetup() puts them on
 * disk, and writeAll() readies the folder and calls it for the part types in order. The list of
 * written paths is shared between the two, so that a failure message can say what is already in
 * place.
 */
#include "plant_run/input_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "base/paths.h"

namespace inputfiles {

namespace {

constexpr int kEntryState = 10;
constexpr int kExitState = 99;
constexpr int kExitTime = 10;  // the time of every transition into the exit state

// Builds a line of comma-separated decimal numbers.
class Line {
 public:
  void add(int number) {
    if (!text_.isEmpty()) text_ += ',';
    text_ += QByteArray::number(number);
  }
  QByteArray finish() && { return std::move(text_) + "\r\n"; }

 private:
  QByteArray text_;
};

// Replaces the file at `localPath` with `content`, whole or not at all.
bool writeFile(const QString& localPath, const QByteArray& content, QString* error) {
  QSaveFile file(localPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
    *error = file.errorString();
    // The message is copied before this call, which can set an error text of its own.
    file.cancelWriting();
    return false;
  }
  return true;
}

QString fileNames(const QStringList& localPaths) {
  QStringList names;
  for (const QString& path : localPaths) names << QFileInfo(path).fileName();
  return names.join(QStringLiteral(", "));
}

}  // namespace

// Masks 1 and 8 give 10,0,11,1,12,8,99,0; without steps only the entry and exit pairs remain,
// 10,0,99,0.
QByteArray plantStateLine(const std::vector<finaltable::Step>& steps) {
  Line line;
  line.add(kEntryState);
  line.add(0);
  for (size_t i = 0; i < steps.size(); ++i) {
    line.add(kEntryState + 1 + static_cast<int>(i));
    line.add(steps[i].mask);
  }
  line.add(kExitState);
  line.add(0);
  return std::move(line).finish();
}

QByteArray processPlanLine(const std::vector<finaltable::Step>& steps) {
  Line line;
  const size_t n = steps.size();
  for (size_t i = 0; i < n; ++i) {
    const int state = kEntryState + 1 + static_cast<int>(i);
    // A change of plan number cuts the chain. Plans 1, 1, 2 with times 5, 6, 7 give 10,11,5, then
    // 11,12,6, then 12,99,10, then 10,13,7, then 13,99,10: the third step starts again from the
    // entry state. The position tests come first, so no step outside the vector is read.
    const bool beginsPlan = i == 0 || steps[i].plan != steps[i - 1].plan;
    const bool endsPlan = i + 1 == n || steps[i].plan != steps[i + 1].plan;
    line.add(beginsPlan ? kEntryState : state - 1);
    line.add(state);
    line.add(steps[i].time);
    if (endsPlan) {
      line.add(state);
      line.add(kExitState);
      line.add(kExitTime);
    }
  }
  return std::move(line).finish();
}

Outcome<> filesetup(const finaltable::PartType& partType, QStringList* written) {
  const std::pair<QString, QByteArray> files[] = {
      {paths::localPath(paths::plantStateFile(partType.index)), plantStateLine(partType.steps)},
      {paths::localPath(paths::processPlanFile(partType.index)), processPlanLine(partType.steps)},
  };
  for (const auto& [path, content] : files) {
    QString error;
    if (!writeFile(path, content, &error)) {
      return fail(QStringLiteral(
                      "The input file %1 could not be written: %2. It keeps its earlier content.")
                      .arg(QDir::toNativeSeparators(path), error));
    }
    *written << path;
  }
  return {};
}

Outcome<QStringList> writeAll(const std::vector<finaltable::PartType>& partTypes) {
  QStringList written;
  // With nothing to write, the folder is neither checked nor created.
  if (partTypes.empty()) return written;

  const QString folder = paths::localPath(QString::fromLatin1(paths::kFilesDir));
  const QFileInfo folderInfo(folder);
  if (folderInfo.exists() && !folderInfo.isDir()) {
    return fail(
        QStringLiteral(
            "%1, where the input files go, is a file, not a folder. No input file was written.")
            .arg(QDir::toNativeSeparators(folder)));
  }
  if (!folderInfo.exists() && !QDir().mkpath(folder)) {
    return fail(
        QStringLiteral(
            "The folder %1 for the input files is missing and could not be created. No input "
            "file was written.")
            .arg(QDir::toNativeSeparators(folder)));
  }

  for (const finaltable::PartType& partType : partTypes) {
    const Outcome<> files = filesetup(partType, &written);
    if (files) continue;
    QString failure = files.message();
    if (written.isEmpty()) {
      failure += QStringLiteral(" No input file was written.");
    } else {
      failure +=
          QStringLiteral(" The files written before it were kept: %1.").arg(fileNames(written));
    }
    // Names what is still unwritten: of part types 1 to 5, a failure at 3 reports 4 to 5. This
    // counts on the list running in ascending index order without gaps, as the collector builds
    // it.
    if (partType.index < partTypes.back().index) {
      const int first = partType.index + 1;
      const int last = partTypes.back().index;
      failure += first == last
                     ? QStringLiteral(" The files of part type %1 were not written.").arg(first)
                     : QStringLiteral(" The files of part types %1 to %2 were not written.")
                           .arg(first)
                           .arg(last);
    }
    return fail(failure);
  }
  return written;
}

}  // namespace inputfiles
