#include "launcher/source/source_report.h"

#include "common/bounded_text.h"
#include "launcher/source/source_check.h"

namespace {

struct SourceLog {
  const char* folder;
  const StepLog* log;
};

// A problem with the layout folder itself names the folder: "" says nothing.
void LogSourceProblem(void* context, SourceProblem problem, const char* path) {
  const SourceLog& source = *static_cast<const SourceLog*>(context);
  static const char* const kWhat[] = {"missing", "not in the distribution", "changed",
                                      "cannot be read", "not checked"};
  source.log->WriteFormat("source", "%s: %s", kWhat[static_cast<int>(problem)],
                          path[0] != '\0' ? path : source.folder);
}

}  // namespace

LauncherError CheckSource(const DistributiveList& top, const char* folder, const StepLog& log) {
  log.WriteFormat("source", "checking the layout %s against the distribution", folder);
  SourceLog source = {folder, &log};
  if (CheckSourceLayout(top, folder, LogSourceProblem, &source) != 0)
    return LauncherError::kSourceMismatch;
  log.Write("source", "every file is there as it was laid out, and nothing else");
  return LauncherError::kNone;
}
