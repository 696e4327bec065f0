// The desktop program as a person meets it: the main window with its login,
// over password files of 10^2, 10^4 and 10^5 entries.
//
//   BM_StartToLogin/n   from the program's start (its global objects, the
//                       window engine on the Qt backend, the main window
//                       run) until the login waits for input, painted
//   BM_LoginToList/n    from OK on the login until the main window waits for
//                       input with its list of entries painted
//   BM_FilterKey/n      a letter typed on the "All Passwords" list, or
//                       Backspace: the filtering locator narrows the list
//   BM_CategoryKey/n    a letter typed into the "By Category" entry: the
//                       name completed and the category's entries listed
//   BM_VendorKey/n      the same in the "By Vendor" entry
//   BM_SearchKey/n      a letter typed into the search box, or Backspace:
//                       every field of every entry searched, ignoring case
//                       and accents, and the entries found listed on "All
//                       Passwords" (the search reads the file once, on the
//                       session's first letter, which is not timed:
//                       search_load_ms reports it); peak_rss_growth_kb is
//                       how much the peak resident set grew over the timed
//                       keys
//   BM_SearchFind/n     the search alone, in memory: one query of three
//                       letters over n entries of six fields each (what
//                       BM_SearchKey does before the list reads the rows
//                       found)
//   BM_LockUnlock/n     Ctrl+L on the list until the unlock window waits
//                       (lock_ms), and the password with OK there until
//                       the list waits again, the file reopened (unlock_ms);
//                       the key derivation inside the unlock is the file's
//                       cheap one, and is reported apart (derive_file_ms),
//                       beside the derivation a file made on this machine
//                       takes (derive_machine_ms): an unlock of such a file
//                       takes about unlock_ms - derive_file_ms +
//                       derive_machine_ms
//   BM_PeakMemory/n     the peak resident set of a fresh program process on
//                       the Qt backend: at the login, with the list shown,
//                       and after paging down to the last entry; and that
//                       process's time from main (the QApplication made
//                       too) to the login painted
//
// The first two and the last run on Qt's offscreen platform (set here), with
// keys and clicks sent as Qt events to the widgets; the keystroke
// benchmarks run on the headless engine, which runs the same windows and
// framework above the backend. Times are taken inside the program: a step
// starts when its input is sent and ends when the window next waits for
// input with nothing left to do.
//
// The password files are made once through the program's own dictionary and
// file managers and kept in $TMPDIR/vaultara_desktop_bench/ for later runs.
// They are protected files, as the program makes them, but their key is
// derived with the cheapest Argon2id (1 pass, 8 KiB, 1 lane) so that opening
// one measures the program, not the derivation (protected_file_bench
// measures that).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/entry_search.h"
#include "app/global_objects.h"
#include "app/vault/dictionary_file_opener.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "data/expressions/expression_scope.h"
#include "data/files/statements.h"
#include "framework/data/error_reporter.h"
#include "framework/window/request_codes.h"
#include "framework/window/window_prompter.h"
#include "platform/desktop_launcher.h"
#include "platform/key_derivation.h"
#include "platform/platform.h"
#include "store/driver/zephyron_driver.h"
#include "ui/headless/headless_backend.h"
#include "ui/key_codes.h"
#include "ui/qt/qt_backend.h"
#include "ui/window.h"
#include "ui/window_engine.h"

namespace {

using namespace vaultara;
using Clock = std::chrono::steady_clock;
using M = app::MainWindow;

const char kPassword[] = "correct horse battery staple";
// When main began, for the start of a fresh process.
Clock::time_point process_start;
const char kBrowseAllOption[] = "--browse-all";
constexpr platform::Argon2Parameters kCheapDerivation{1, 8, 1};

const char* const kCategories[] = {"Banking", "Bills",    "Books",     "Cloud",  "Clubs",
                                   "Email",   "Forums",   "Games",     "Gifts",  "Health",
                                   "Home",    "Hosting",  "Insurance", "Music",  "News",
                                   "Photos",  "Shopping", "Social",    "Travel", "Work"};
constexpr int kCategoryCount = sizeof kCategories / sizeof kCategories[0];
constexpr int kVendorCount = 200;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The processor time this thread has used, in seconds: beside the time on
// the clock it tells work from waiting (for the disk, or for a processor
// that other programs hold).
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The folder that keeps the password files between runs, and one for this
// process's settings and logs.
std::string KeptFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/vaultara_desktop_bench";
  std::filesystem::create_directories(folder);
  return folder;
}

std::string ScratchFolder() {
  static const std::string folder = [] {
    std::string path = KeptFolder() + "/run." + std::to_string(getpid());
    std::filesystem::create_directories(path + "/config");
    std::filesystem::create_directories(path + "/state");
    return path;
  }();
  return folder;
}

std::string VendorName(int number) {
  std::mt19937 random(static_cast<std::mt19937::result_type>(number) * 7919);
  std::string name(1, static_cast<char>('A' + random() % 26));
  for (int i = 0; i < 6; ++i) name += static_cast<char>('a' + random() % 26);
  return name + " " + std::to_string(number);
}

// The password file of count entries, made the first time it is asked for
// (the "v1" in its name changes with what it holds):
// 20 categories, 200 vendors and entries with a name of eight random letters,
// a user id and a password, each in a random category (one in 21 in none) and
// with a random vendor.
std::string PasswordFileOf(int count) {
  std::string path = KeptFolder() + "/entries" + std::to_string(count) + "-v1.vapwd";
  if (std::filesystem::exists(path)) return path;
  const std::string making = path + ".new";
  std::filesystem::remove(making);

  store::ZephyronDriver driver(platform::RealPlatform());
  framework::ErrorReporter reporter;
  app::GlobalObjects g(driver, reporter);
  g.GlobalStartup(ScratchFolder() + "/state/AFWError.Log");
  app::DictionaryFileOpener opener(g.dictionary, g.typ, platform::RealPlatform(), kCheapDerivation);
  opener.NameTables(making);
  if (opener.Open(kPassword) != app::OpenOutcome::kOpened) Fail("cannot create " + making);
  opener.Opened(making);
  app::DataDictionary& d = g.dictionary;

  auto insert = [](framework::FileManager& manager, const std::function<void()>& fill) {
    if (manager.PrimeNewRecord() != 0) Fail("cannot prime a record");
    fill();
    if (manager.Insert() != 0) Fail("cannot insert a record");
  };
  if (g.typ_guard.Open() != 0) Fail("cannot open the categories");
  for (const char* name : kCategories) {
    insert(g.typ, [&] {
      d.typ.SetLong("TYP:TYPETYPE", app::kCategoryKind);
      d.typ.SetText("TYP:NAME", name);
    });
  }
  g.typ_guard.Close();
  if (g.ven_guard.Open() != 0) Fail("cannot open the vendors");
  data::Stream(d.ven.file);
  for (int v = 1; v <= kVendorCount; ++v) {
    insert(g.ven, [&] {
      d.ven.SetText("VEN:NAME", VendorName(v));
      d.ven.SetText("VEN:EMAIL", "desk@vendor" + std::to_string(v) + ".example.com");
      d.ven.SetText("VEN:URL", "https://vendor" + std::to_string(v) + ".example.com/");
    });
  }
  data::Flush(d.ven.file);
  g.ven_guard.Close();
  if (g.pro_guard.Open() != 0) Fail("cannot open the entries");
  data::Stream(d.pro.file);
  std::mt19937 random(17);
  for (int i = 0; i < count; ++i) {
    insert(g.pro, [&] {
      std::string name;
      for (int c = 0; c < 8; ++c) name += static_cast<char>('a' + random() % 26);
      d.pro.SetText("PRO:NAME", name);
      d.pro.SetText("PRO:USERID", "user" + std::to_string(i) + "@example.com");
      d.pro.SetText("PRO:PASSWORD", std::to_string(random()) + "!" + std::to_string(random()));
      d.pro.SetLong("PRO:TYPSYSID", static_cast<int32_t>(random() % (kCategoryCount + 1)));
      d.pro.SetLong("PRO:VENSYSID", static_cast<int32_t>(random() % kVendorCount + 1));
    });
  }
  data::Flush(d.pro.file);
  g.pro_guard.Close();
  g.GlobalShutdown();
  std::filesystem::rename(making, path);
  return path;
}

// One run of the program over a backend: its global objects, the window
// engine and the main window with its login, offering file first. Its
// settings and log go to this process's scratch folder.
void RunProgram(ui::Backend& backend, const std::string& file) {
  store::ZephyronDriver driver(platform::RealPlatform());
  framework::ErrorReporter reporter;
  app::GlobalObjects g(driver, reporter);
  g.GlobalStartup(ScratchFolder() + "/state/AFWError.Log");
  ui::WindowEngine engine(backend);
  framework::WindowPrompter prompter(engine);
  reporter.SetPrompter(&prompter);
  app::DictionaryFileOpener opener(g.dictionary, g.typ, platform::RealPlatform(), kCheapDerivation);
  platform::RecordingLauncher desktop;
  app::MainWindowContext context{
      g, opener, platform::RealPlatform(), desktop, ScratchFolder() + "/config/vaultara.ini", file};
  data::PushScope(false);
  framework::Global().request = framework::RequestNone;
  app::RunMainWindow(engine, context);
  data::PopScope();
  g.GlobalShutdown();
}

bool IsMainWindow(const ui::Window& w) {
  return w.Shows(0).starts_with("Vaultara Password Manager");
}

// ---------------------------------------------------------------------------
// On the desktop.

// The Qt backend, driven by a script of steps: each time a window waits for
// input it is brought up to date and Qt delivers what it has (the window is
// painted); then the time is noted and the next step sends its Qt events.
// With no step left the window is closed.
class TimedDesktop : public ui::qt::QtBackend {
 public:
  using Step = std::function<void(TimedDesktop&, ui::Window&)>;

  void WaitForInput(ui::Window& window) override {
    Show(window);
    ProcessPendingEvents();
    if (window.Pending()) return;
    last_wait = Clock::now();
    last_wait_cpu = ThreadSeconds();
    if (steps.empty()) {
      window.PressCloseBox();
      return;
    }
    Step step = std::move(steps.front());
    steps.pop_front();
    step(*this, window);
    ProcessPendingEvents();
  }

  QWidget* FocusTarget(ui::Window& window) const {
    QWidget* top = WindowWidget(window);
    QWidget* focus = top != nullptr ? top->focusWidget() : nullptr;
    return focus != nullptr ? focus : top;
  }
  void TypeKeys(ui::Window& window, const std::string& text) {
    QTest::keyClicks(FocusTarget(window), QString::fromStdString(text));
  }
  void ClickOn(ui::Window& window, int control) {
    QWidget* widget = ControlWidget(window, control);
    if (widget == nullptr) Fail("no widget for control " + std::to_string(control));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }

  std::deque<Step> steps;
  Clock::time_point last_wait;
  double last_wait_cpu = 0;
};

// The two figures of one start: to the login painted and from its OK to the
// main list painted.
struct StartTimes {
  double to_login = 0;
  double to_list = 0;
  // The processor time of each.
  double to_login_cpu = 0;
  double to_list_cpu = 0;
};

StartTimes StartAndLogIn(const std::string& file) {
  TimedDesktop desktop;
  StartTimes times;
  Clock::time_point start, ok;
  double start_cpu = 0, ok_cpu = 0;
  bool listed = false;
  desktop.steps.push_back([&](TimedDesktop& d, ui::Window& w) {
    times.to_login = Seconds(d.last_wait - start);
    times.to_login_cpu = d.last_wait_cpu - start_cpu;
    d.TypeKeys(w, kPassword);
  });
  desktop.steps.push_back([&](TimedDesktop& d, ui::Window& w) {
    ok = Clock::now();
    ok_cpu = ThreadSeconds();
    d.ClickOn(w, app::LoginWindow::kOk);
  });
  desktop.steps.push_back([&](TimedDesktop& d, ui::Window& w) {
    times.to_list = Seconds(d.last_wait - ok);
    times.to_list_cpu = d.last_wait_cpu - ok_cpu;
    listed = IsMainWindow(w) && !w.Rows(M::kList).empty();
  });
  start = Clock::now();
  start_cpu = ThreadSeconds();
  RunProgram(desktop, file);
  if (!listed) Fail("the main window did not list the entries");
  return times;
}

void StartBenchmark(benchmark::State& state, double StartTimes::*figure, double StartTimes::*cpu) {
  const std::string file = PasswordFileOf(static_cast<int>(state.range(0)));
  double total = 0, total_cpu = 0;
  int64_t runs = 0;
  try {
    for (auto _ : state) {
      const StartTimes times = StartAndLogIn(file);
      state.SetIterationTime(times.*figure);
      total += times.*figure;
      total_cpu += times.*cpu;
      ++runs;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const double n = runs == 0 ? 1 : static_cast<double>(runs);
  state.counters["ms"] = total / n * 1e3;
  state.counters["cpu_ms"] = total_cpu / n * 1e3;
}

void BM_StartToLogin(benchmark::State& state) {
  StartBenchmark(state, &StartTimes::to_login, &StartTimes::to_login_cpu);
}
void BM_LoginToList(benchmark::State& state) {
  StartBenchmark(state, &StartTimes::to_list, &StartTimes::to_list_cpu);
}

// ---------------------------------------------------------------------------
// Keystrokes, on the headless engine.

// The headless backend that times the steps marked so: from the step until
// the window next waits for input.
class KeyTimer : public ui::HeadlessBackend {
 public:
  void WaitForInput(ui::Window& window) override {
    if (timing_) {
      times.push_back(Seconds(Clock::now() - start_));
      cpu_times.push_back(ThreadSeconds() - start_cpu_);
      timing_ = false;
    }
    ui::HeadlessBackend::WaitForInput(window);
  }
  // A step whose time counts.
  KeyTimer& Timed(const std::function<void(ui::Window&)>& step) {
    Then([this, step](ui::Window& w) {
      timing_ = true;
      start_ = Clock::now();
      start_cpu_ = ThreadSeconds();
      step(w);
    });
    return *this;
  }
  KeyTimer& TimedType(char c) {
    return Timed([c](ui::Window& w) { w.TypeText(std::string(1, c)); });
  }
  KeyTimer& TimedKey(int code) {
    return Timed([code](ui::Window& w) { w.PressKey(code); });
  }

  std::vector<double> times;      // seconds per timed step
  std::vector<double> cpu_times;  // and the processor's seconds
  std::vector<std::string> faults;

 private:
  bool timing_ = false;
  Clock::time_point start_;
  double start_cpu_ = 0;
};

// What the list shows on its first row, or "" when it is empty.
std::string FirstRow(const ui::Window& w) {
  const std::vector<ui::ListRowView> rows = w.Rows(M::kList);
  return rows.empty() ? std::string() : rows.front().cells.at(0).text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Runs the program headless: the login, then script on the main window;
// reports the mean time of the timed steps.
void RunKeys(benchmark::State& state, const std::function<void(KeyTimer&)>& script) {
  const std::string file = PasswordFileOf(static_cast<int>(state.range(0)));
  std::vector<double> times, cpu_times;
  for (auto _ : state) {
    KeyTimer backend;
    backend.Type(kPassword).Click(app::LoginWindow::kOk);
    script(backend);
    backend.Click(M::kClose);
    try {
      RunProgram(backend, file);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    if (backend.steps_left() != 0) backend.faults.push_back("the script was not played to its end");
    if (!backend.faults.empty()) {
      state.SkipWithError(backend.faults.front().c_str());
      return;
    }
    double total = 0;
    for (double t : backend.times) total += t;
    state.SetIterationTime(total);
    times.insert(times.end(), backend.times.begin(), backend.times.end());
    cpu_times.insert(cpu_times.end(), backend.cpu_times.begin(), backend.cpu_times.end());
  }
  auto report = [&state](const std::vector<double>& seconds, const std::string& suffix) {
    double total = 0;
    double worst = 0;
    for (double t : seconds) {
      total += t;
      worst = std::max(worst, t);
    }
    const double n = seconds.empty() ? 1 : static_cast<double>(seconds.size());
    state.counters["us_per_key" + suffix] = total / n * 1e6;
    state.counters["us_worst" + suffix] = worst * 1e6;
  };
  state.counters["keys"] = static_cast<double>(times.size());
  report(times, "");
  report(cpu_times, "_cpu");
}

// Checks, after a step, that the list's first row satisfies a condition.
std::function<void(ui::Window&)> Expect(KeyTimer& backend, std::string what,
                                        std::function<bool(const ui::Window&)> holds) {
  return [&backend, what = std::move(what), holds = std::move(holds)](ui::Window& w) {
    if (!holds(w))
      backend.faults.push_back(what + ", but the list starts with \"" + FirstRow(w) + "\"");
  };
}

void BM_FilterKey(benchmark::State& state) {
  RunKeys(state, [](KeyTimer& backend) {
    std::mt19937 random(11);
    for (int i = 0; i < 30; ++i) {
      const std::string typed = {static_cast<char>('a' + random() % 26),
                                 static_cast<char>('a' + random() % 26)};
      backend.TimedType(typed[0]).TimedType(typed[1]);
      backend.Then(Expect(backend, "a filter of \"" + typed + "\"", [typed](const ui::Window& w) {
        const std::string first = FirstRow(w);
        return first.empty() || Lower(first).starts_with(typed);
      }));
      backend.TimedKey(ui::key::kBackspace).TimedKey(ui::key::kBackspace);
    }
  });
}

// The peak resident set of this process so far, in KiB.
long PeakKilobytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long peak = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(status);
  return peak;
}

void BM_SearchKey(benchmark::State& state) {
  double load_seconds = 0;
  long peak_before = 0;
  long peak_after = 0;
  RunKeys(state, [&](KeyTimer& backend) {
    // The first letter reads the file for the search; then the timed keys.
    backend.Key(ui::key::kCtrl + 'F');
    backend.Timed([](ui::Window& w) { w.TypeText("q"); });
    backend.Then([&](ui::Window&) {
      load_seconds = backend.times.back();
      backend.times.pop_back();
      backend.cpu_times.pop_back();
    });
    backend.Key(ui::key::kBackspace);
    backend.Then([&](ui::Window&) { peak_before = PeakKilobytes(); });
    std::mt19937 random(23);
    for (int i = 0; i < 30; ++i) {
      const std::string typed = {static_cast<char>('a' + random() % 26),
                                 static_cast<char>('a' + random() % 26),
                                 static_cast<char>('a' + random() % 26)};
      for (const char c : typed) backend.TimedType(c);
      backend.Then(Expect(backend, "a search for \"" + typed + "\"",
                          [](const ui::Window& w) { return w.Choice(M::kSheet) == 1; }));
      backend.TimedKey(ui::key::kBackspace)
          .TimedKey(ui::key::kBackspace)
          .TimedKey(ui::key::kBackspace);
    }
    backend.Then([&](ui::Window&) { peak_after = PeakKilobytes(); });
  });
  state.counters["search_load_ms"] = load_seconds * 1e3;
  state.counters["peak_rss_growth_kb"] = static_cast<double>(peak_after - peak_before);
}

void BM_SearchFind(benchmark::State& state) {
  app::EntrySearch search;
  std::mt19937 random(29);
  auto word = [&random](int letters) {
    std::string text;
    for (int i = 0; i < letters; ++i) text += static_cast<char>('a' + random() % 26);
    return text;
  };
  for (int i = 1; i <= state.range(0); ++i) {
    // Now and then an accented name, as a person's file has.
    const std::string name = (i % 50 == 0 ? "Cr\xe9"
                                            "dit "
                                          : "") +
                             word(8);
    search.Add(i, {name, word(6) + "@mail.example", kCategories[i % kCategoryCount],
                   VendorName(i % kVendorCount + 1),
                   "https://vendor" + std::to_string(i % kVendorCount + 1) + ".example.com/",
                   i % 10 == 0 ? "notes about " + word(12) : ""});
  }
  size_t found = 0;
  for (auto _ : state) {
    found += search.Find(word(3));
    benchmark::DoNotOptimize(search.Matches().data());
  }
  state.counters["found_per_query"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
}

// Two letters typed over the whole text of a category or vendor entry,
// completing each time to a name on file, whose entries the list shows.
void TypeAheadKeys(KeyTimer& backend, int tab, int entry, const std::vector<std::string>& names) {
  backend.ChooseTab(tab).Click(entry);
  std::mt19937 random(13);
  for (int i = 0; i < 30; ++i) {
    const std::string& name = names[random() % names.size()];
    backend.Key(ui::key::kShift + ui::key::kHome);
    backend.TimedType(name[0]).TimedType(name[1]);
    backend.Then(Expect(backend, "the entry completes \"" + name.substr(0, 2) + "\"",
                        [entry, prefix = Lower(name.substr(0, 2))](const ui::Window& w) {
                          return Lower(w.Shows(entry)).starts_with(prefix);
                        }));
  }
}

void BM_CategoryKey(benchmark::State& state) {
  RunKeys(state, [](KeyTimer& backend) {
    TypeAheadKeys(backend, M::kCategoryTab, M::kCategory,
                  std::vector<std::string>(std::begin(kCategories), std::end(kCategories)));
  });
}

void BM_VendorKey(benchmark::State& state) {
  RunKeys(state, [](KeyTimer& backend) {
    std::vector<std::string> vendors;
    for (int v = 1; v <= kVendorCount; ++v) vendors.push_back(VendorName(v));
    TypeAheadKeys(backend, M::kVendorTab, M::kVendor, vendors);
  });
}

// The lock and the unlock, timed apart; the key derivation alone, with the
// file's parameters and with this machine's.
void BM_LockUnlock(benchmark::State& state) {
  const std::string file = PasswordFileOf(static_cast<int>(state.range(0)));
  std::vector<double> lock, unlock;
  for (auto _ : state) {
    KeyTimer backend;
    backend.Type(kPassword).Click(app::LoginWindow::kOk);
    for (int i = 0; i < 5; ++i) {
      backend.TimedKey(ui::key::kCtrl + 'L');
      backend.Then([&backend](ui::Window& w) {
        if (w.Shows(0) != "Vaultara - Unlock Password File")
          backend.faults.push_back("no unlock window but \"" + w.Shows(0) + "\"");
      });
      backend.Timed([](ui::Window& w) {
        w.TypeText(kPassword);
        w.Click(app::LoginWindow::kOk);
      });
      backend.Then(Expect(backend, "the list back", [](const ui::Window& w) {
        return w.List(M::kList) != nullptr && !FirstRow(w).empty();
      }));
    }
    backend.Click(M::kClose);
    try {
      RunProgram(backend, file);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    if (!backend.faults.empty() || backend.times.size() != 10) {
      state.SkipWithError(backend.faults.empty() ? "the script was not played to its end"
                                                 : backend.faults.front().c_str());
      return;
    }
    double total = 0;
    for (size_t i = 0; i < backend.times.size(); ++i) {
      (i % 2 == 0 ? lock : unlock).push_back(backend.times[i]);
      total += backend.times[i];
    }
    state.SetIterationTime(total);
  }
  auto mean_ms = [](const std::vector<double>& seconds) {
    double total = 0;
    for (double t : seconds) total += t;
    return seconds.empty() ? 0 : total / static_cast<double>(seconds.size()) * 1e3;
  };
  auto derive_ms = [](const platform::Argon2Parameters& parameters) {
    std::vector<uint8_t> salt(16, 7), key(32);
    const Clock::time_point start = Clock::now();
    if (!platform::DeriveArgon2id(kPassword, salt, parameters, key)) return -1.0;
    return Seconds(Clock::now() - start) * 1e3;
  };
  state.counters["lock_ms"] = mean_ms(lock);
  state.counters["unlock_ms"] = mean_ms(unlock);
  state.counters["derive_file_ms"] = derive_ms(kCheapDerivation);
  state.counters["derive_machine_ms"] = derive_ms(platform::CalibrateArgon2());
}

// ---------------------------------------------------------------------------
// Peak memory, in a fresh process of its own.

long PeakKibibytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  long kibibytes = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kibibytes) == 1) break;
  }
  std::fclose(status);
  return kibibytes;
}

// The child: logs in to the file of count entries on the desktop and pages
// down until the list no longer moves; prints the peak resident set at the
// login, with the list shown and at the end, and the pages turned.
int BrowseAll(int count) {
  const std::string file = PasswordFileOf(count);
  long at_login = 0, listed = 0;
  int pages = 0;
  double to_login = 0;
  std::vector<ui::ListRowView> last_rows;
  TimedDesktop desktop;
  desktop.steps.push_back([&](TimedDesktop& d, ui::Window& w) {
    at_login = PeakKibibytes();
    to_login = Seconds(d.last_wait - process_start);
    d.TypeKeys(w, kPassword);
  });
  desktop.steps.push_back(
      [](TimedDesktop& d, ui::Window& w) { d.ClickOn(w, app::LoginWindow::kOk); });
  std::function<void(TimedDesktop&, ui::Window&)> page = [&](TimedDesktop& d, ui::Window& w) {
    if (listed == 0) listed = PeakKibibytes();
    std::vector<ui::ListRowView> rows = w.Rows(M::kList);
    std::vector<std::string> shown, before;
    for (const auto& r : rows) shown.push_back(r.cells.at(0).text);
    for (const auto& r : last_rows) before.push_back(r.cells.at(0).text);
    if (pages > 0 && shown == before) return;  // no step left: the window closes
    last_rows = std::move(rows);
    ++pages;
    QTest::keyClick(d.FocusTarget(w), Qt::Key_PageDown);
    d.steps.push_back(page);
  };
  desktop.steps.push_back(page);
  RunProgram(desktop, file);
  std::printf("%ld %ld %ld %d %f\n", at_login, listed, PeakKibibytes(), pages - 1, to_login);
  return 0;
}

void BM_PeakMemory(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PasswordFileOf(count);  // made here, not in the measured process
  long at_login = 0, listed = 0, browsed = 0;
  int pages = 0;
  double to_login = 0;
  for (auto _ : state) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = self + " " + kBrowseAllOption + " " + std::to_string(count);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr || std::fscanf(child, "%ld %ld %ld %d %lf", &at_login, &listed, &browsed,
                                        &pages, &to_login) != 5) {
      if (child != nullptr) pclose(child);
      state.SkipWithError("the browsing process did not report");
      return;
    }
    pclose(child);
  }
  state.counters["MiB_at_login"] = static_cast<double>(at_login) / 1024;
  state.counters["MiB_listed"] = static_cast<double>(listed) / 1024;
  state.counters["MiB_browsed"] = static_cast<double>(browsed) / 1024;
  state.counters["pages"] = pages;
  state.counters["ms_fresh_start_to_login"] = to_login * 1e3;
}

}  // namespace

BENCHMARK(BM_StartToLogin)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginToList)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKey)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CategoryKey)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VendorKey)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchFind)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchKey)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LockUnlock)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

namespace {

// Qt's offscreen platform warns of what it cannot do (raise a window, ...);
// only its errors are worth a line.
void QuietQt(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

}  // namespace

int main(int argc, char** argv) {
  process_start = Clock::now();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QuietQt);
  // The program's settings and log stay in the scratch folder.
  setenv("XDG_CONFIG_HOME", (ScratchFolder() + "/config").c_str(), 1);
  setenv("XDG_STATE_HOME", (ScratchFolder() + "/state").c_str(), 1);
  int status = 0;
  try {
    QApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], kBrowseAllOption) == 0) {
      status = BrowseAll(std::atoi(argv[2]));
    } else {
      benchmark::Initialize(&argc, argv);
      if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "desktop_program_bench: %s\n", e.what());
    status = 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
  return status;
}
