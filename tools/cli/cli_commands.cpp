/*
 * Runs the terminal command line for a password file. Define declares each command and its options
 * on a CLI11 app, all bound into one Options value, and each command does its work from its
 * callback inside parse. Run catches what parse and the commands throw and turns it into an exit
 * status: 0 on success, 2 for misuse and parse errors, 1 for failures. The commands share helpers
 * that are made lazily: the reporter, the secret reader, and the session that Open keeps. OneEntry
 * and OneVendor leave that session open for the edit and delete commands, while passwd and protect
 * open a short-lived session only to check the password.
 */
#include "tools/cli/cli_commands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/entry_dates.h"
#include "app/field_rules.h"
#include "app/password_generator.h"
#include "app/vault/entry_exchange.h"
#include "app/vault/file_protection.h"
#include "app/vault/master_password_change.h"
#include "app/vault/password_file.h"
#include "data/pictures/date_time.h"
#include "data/pictures/system_formats.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/key_derivation.h"
#include "platform/protected_file.h"
#include "platform/secret.h"
#include "tools/cli/cli_failure.h"
#include "tools/cli/clipboard.h"
#include "tools/cli/secret_input.h"
#include "tools/cli/terminal_reporter.h"
#include "tools/cli/terminal_text.h"

namespace vaultara::cli {

using app::CategoryRecord;
using app::EntryChange;
using app::EntryFilter;
using app::EntryRecord;
using app::ExchangeFormat;
using app::ImportedEntry;
using app::PasswordFile;
using app::ProtectionOutcome;
using app::ProtectionRequest;
using app::VendorChange;
using app::VendorRecord;

using app::ChangeMasterPassword;
using app::OwnerPassword;
using app::ProtectPasswordFile;
using app::RequireWritable;
using app::ToFileText;

namespace {

// Exit status for a command that ran and failed.
constexpr int kFailure = 1;
// Exit status for a command line given wrongly, parse errors included.
constexpr int kMisuse = 2;

// A password of length characters (letters and digits, and symbols unless
// told not to), or a pass-phrase of words words, by the desktop's generator.
std::string Generated(int length, bool no_symbols, int words) {
  // A words count of 0 asks for a password; any other count asks for a pass-phrase.
  app::PasswordRecipe recipe;
  recipe.length = length;
  recipe.symbols = !no_symbols;
  recipe.words = words;
  app::GeneratedPassword made = app::GeneratePassword(recipe);
  // An empty result is reported as a word list that cannot be read, and the command fails.
  if (made.text.empty()) {
    throw CliFailure(std::string("no word list for pass-phrases: ") + app::kWordListFile +
                     " (Debian package wamerican) cannot be read");
  }
  // Moved out, so the generated text is not copied.
  return std::move(made.text);
}

// The options of the entry commands, as given.
struct EntryOptions {
  // Each is unset when its option was not given, and ChangeFromOptions copies it into the change
  // still unset.
  std::optional<std::string> user, category, vendor, expires, notes, name;
  bool password_prompt = false;
  bool generate = false;
  // Length for --generate; CLI11 checks that it lies between 4 and 255.
  int length = 20;
  bool no_symbols = false;
};

// Everything the command line gave.
struct Options {
  bool yes = false;
  bool password_stdin = false;
  std::string file;
  std::string name;
  std::string text;
  // Set only when --id is given; the entry and vendor commands share it.
  std::optional<int32_t> id;
  std::string category_name, category_new_name;
  EntryOptions entry;
  VendorChange vendor;
  bool show_password = false;
  std::optional<std::string> field;
  bool json = false;
  // CLI11 accepts only csv or json.
  std::string format = "csv";
  bool dry_run = false;
  // Seconds for clip, from 1 to 3600.
  int seconds = 10;
  // Length and symbol choice of the generate command, kept apart from those of --generate on
  // entries.
  int length = 20;
  bool no_symbols = false;
  // Left unset, it gives a password; a count gives a pass-phrase of that many words.
  std::optional<int> words;
  // The key derivation of a new protected file: its target time here.
  std::optional<uint32_t> kdf_milliseconds;
  // Set only by protect's --backup.
  std::optional<std::string> backup;
};

// A parse error in the words of someone who does not know the parser: an
// unknown command names the commands there are, and an argument that looks
// like an option says how to give it as a name.
std::string Explained(const CLI::App& app, const std::vector<std::string>& args,
                      const CLI::ParseError& error) {
  std::string text = error.what();
  // A first argument that starts with '-' is an option, so it keeps the parser's own message.
  if (args.size() > 1 && !args[1].empty() && args[1][0] != '-') {
    std::string commands;
    bool known = false;
    for (const CLI::App* command : app.get_subcommands({})) {
      known = known || command->get_name() == args[1];
      commands += (commands.empty() ? "" : ", ") + command->get_name();
    }
    if (!known) return "no command \"" + args[1] + "\"; the commands are " + commands;
  }
  // A name such as "-weird" reads as an unknown option (or leaves a name
  // missing): say how to give it.
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr ||
      dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    for (size_t i = 2; i < args.size(); ++i) {
      const std::string& word = args[i];
      // Words starting with "--" are long options, and -y and -h are real flags, so all are
      // skipped. For example, "show vault.db -weird" gets the hint "vaultara-cli show FILE --
      // -weird".
      if (word.size() > 1 && word[0] == '-' && word[1] != '-' && word != "-y" && word != "-h") {
        text += " (a name that begins with \"-\" is given after \"--\", as in: vaultara-cli " +
                args[1] + " FILE -- " + word + ")";
        break;
      }
    }
  }
  return text;
}

// A field's room for its help: in bytes, which a letter beyond ASCII takes
// more of in a file that keeps UTF-8.
std::string Limit(const app::TextField& field) {
  // The limit is the field's byte count, so a name in a script beyond ASCII fits fewer letters.
  return " (at most " + std::to_string(field.bytes) +
         " bytes: an ASCII letter takes one, others up to four)";
}

// One object for one run: it parses the command line, runs the chosen command and owns every
// helper that command makes.
class Cli {
 public:
  Cli(std::istream& in, std::ostream& out, std::ostream& err, platform::Platform& platform)
      : in_(in), out_(out), err_(err), platform_(platform) {}

  // Parses args with args[0] as the program's name, runs the chosen command, and returns the exit
  // status.
  int Run(const std::vector<std::string>& args);

 private:
  void Define(CLI::App& app);
  void AddEntryOptions(CLI::App& command, bool editing);
  void AddVendorOptions(CLI::App& command);
  // Opens FILE with its master password; for writing, see
  // PasswordFile::Open.
  PasswordFile& Open(bool writing = false);
  SecretInput& Secrets();
  TerminalReporter& Reporter();

  void Init();
  void List();
  void Search();
  void Show();
  void AddEntry();
  void EditEntry();
  void RemoveEntry();
  void CategoryList();
  void CategoryAdd();
  void CategoryRename();
  void CategoryRemove();
  void VendorList();
  void VendorShow();
  void VendorAdd();
  void VendorEdit();
  void VendorRemove();
  void Clip();
  void Generate();
  void Export();
  void Import();
  void ChangePassword();
  void Protect();
  // The file that passwd and protect replace, as the system names it: the
  // target of a symbolic link, never the link. It must be a file the caller
  // may write, which no other program has open.
  std::string ReplaceableFile();
  // The key derivation parameters for a new envelope: measured for
  // --kdf-ms when given, else left to the default measurement.
  std::optional<platform::Argon2Parameters> Protection() const;
  // Tells the person that a protected file was refused as changed outside
  // the program or damaged, when one was: true then.
  bool ChangedFileTold();

  // The one entry named (ignoring case), or the one --id names.
  EntryRecord OneEntry(bool writing = false);
  int32_t OneVendor(bool writing = false);
  EntryChange ChangeFromOptions(const std::string& entry_name);
  void PrintEntries(const std::vector<EntryRecord>& entries);

  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  platform::Platform& platform_;
  Options o_;
  std::unique_ptr<TerminalReporter> reporter_;
  std::unique_ptr<PasswordFile> session_;
  std::unique_ptr<SecretInput> secrets_;
  uint64_t refusals_ = 0;  // ChangedFileCount when the command began
};

TerminalReporter& Cli::Reporter() {
  // Made at first use, after the options are known.
  if (!reporter_) {
    // With -y the reporter answers every question Yes; otherwise it asks.
    reporter_ =
        std::make_unique<TerminalReporter>(err_, o_.yes ? Answer::kYes : Answer::kAsk, platform_);
  }
  return *reporter_;
}

SecretInput& Cli::Secrets() {
  // With --password-stdin the reader takes the master password from standard input.
  if (!secrets_) secrets_ = std::make_unique<SecretInput>(in_, o_.password_stdin);
  return *secrets_;
}

PasswordFile& Cli::Open(bool writing) {
  // The password is asked for first. The new session then replaces any earlier one, so session_
  // always holds the file opened most recently.
  const platform::SecretString password = Secrets().MasterPassword(o_.file);
  session_ = std::make_unique<PasswordFile>(platform_, Reporter());
  session_->Open(o_.file, password, writing);
  // A legacy file with the old protection gets the first warning; a legacy file without it has
  // only the old cipher. Neither warning stops the command.
  if (session_->legacy() && session_->old_protection()) {
    err_ << "vaultara-cli: warning: " << o_.file
         << " has the first version of the protection, which does not find changes made to it "
            "outside Vaultara; 'vaultara-cli protect "
         << o_.file << "' lifts it to the current one\n";
  } else if (session_->legacy()) {
    err_ << "vaultara-cli: warning: " << o_.file
         << " has only the old cipher, against which a master password is quickly guessed; "
            "'vaultara-cli protect "
         << o_.file << "' protects it\n";
  }
  // An empty string means there is nothing to warn about.
  const std::string untested = platform::UntestedFileSystemWarning(session_->file_system());
  if (!untested.empty()) err_ << "vaultara-cli: warning: " << untested << "\n";
  return *session_;
}

// add and edit both take these options, and editing adds --name and --id. --generate and
// --password-prompt exclude each other, and --length and --no-symbols are refused without
// --generate.
void Cli::AddEntryOptions(CLI::App& command, bool editing) {
  EntryOptions& e = o_.entry;
  command.add_option("--user", e.user, "user id for the account" + Limit(app::kEntryUser));
  command.add_option("--category", e.category,
                     "category by name (\"\" for none)" + Limit(app::kCategoryName));
  command.add_option("--vendor", e.vendor,
                     "vendor by name (\"\" for none)" + Limit(app::kVendorName));
  command.add_option("--expires", e.expires,
                     "expiry date: 2027-03-31, or the short date as shown (" +
                         app::ShortDate(data::DayNumber(2027, 3, 31)) + ")");
  command.add_option("--notes", e.notes, "free notes" + Limit(app::kEntryNotes));
  auto* prompt = command.add_flag(
      "--password-prompt", e.password_prompt,
      "ask for the entry's password (never from an argument)" + Limit(app::kEntryPassword));
  auto* generate = command.add_flag("--generate", e.generate, "generate the entry's password");
  generate->excludes(prompt);
  command.add_option("--length", e.length, "generated password's length")
      ->check(CLI::Range(4, 255))
      ->needs(generate);
  command.add_flag("--no-symbols", e.no_symbols, "generate letters and digits only")
      ->needs(generate);
  if (editing) {
    command.add_option("--name", e.name, "a new name for the entry" + Limit(app::kEntryName));
    command.add_option("--id", o_.id, "the entry's id, when several share its name");
  }
}

void Cli::AddVendorOptions(CLI::App& command) {
  VendorChange& v = o_.vendor;
  command.add_option("--address", v.address, "postal address" + Limit(app::kVendorAddress));
  command.add_option("--phone", v.phone, "telephone number" + Limit(app::kVendorPhone));
  command.add_option("--fax", v.fax, "fax number" + Limit(app::kVendorFax));
  command.add_option("--email", v.email, "e-mail address" + Limit(app::kVendorEmail));
  command.add_option("--url", v.url, "web address" + Limit(app::kVendorUrl));
  command.add_option("--notes", v.notes, "free notes" + Limit(app::kVendorNotes));
}

void Cli::Define(CLI::App& app) {
  // Exactly one command must be given. fallthrough lets -y and --password-stdin appear after the
  // command name too.
  app.require_subcommand(1);
  app.fallthrough();
  app.add_flag("-y,--yes", o_.yes, "answer Yes to the questions (deleting)");
  app.add_flag("--password-stdin", o_.password_stdin,
               "read the master password from the first line of standard input");
  // file, name and kdf add the same argument to each command they are called for, and every copy
  // is bound to the same field of o_.
  auto file = [this](CLI::App* c) {
    c->add_option("FILE", o_.file, "the password file")->required();
  };
  auto name = [this](CLI::App* c) {
    c->add_option("NAME", o_.name,
                  "the entry's name (case is ignored)" + Limit(vaultara::app::kEntryName))
        ->required();
  };

  // --kdf-ms is accepted from 1 to 10000 and left unset when it is not given.
  auto kdf = [this](CLI::App* c) {
    c->add_option("--kdf-ms", o_.kdf_milliseconds,
                  "time the key derivation of a new protected file takes on this machine, in "
                  "milliseconds (default 500; it never uses less than 64 MiB)")
        ->check(CLI::Range(1, 10000));
  };
  auto* init =
      app.add_subcommand("init", "create a new password file (asks the password twice; at most " +
                                     std::to_string(vaultara::app::kMasterPassword.bytes) +
                                     " bytes, the file's path at most " +
                                     std::to_string(vaultara::app::kPasswordFilePath.bytes) +
                                     " bytes; an ASCII letter takes one, others up to four)");
  file(init);
  kdf(init);
  // The callback runs from inside parse, once this command and its options have been parsed.
  init->callback([this] { Init(); });

  auto* ls = app.add_subcommand("ls", "entry names in name order, one a line");
  file(ls);
  // ls reuses the entry options' category and vendor fields as its filters.
  ls->add_option("--category", o_.entry.category, "only the entries of this category");
  ls->add_option("--vendor", o_.entry.vendor, "only the entries of this vendor");
  ls->callback([this] { List(); });

  auto* search = app.add_subcommand("search", "entries whose name contains TEXT, ignoring case");
  file(search);
  search->add_option("TEXT", o_.text, "the text to look for")->required();
  search->callback([this] { Search(); });

  auto* show = app.add_subcommand("show", "an entry's fields");
  file(show);
  name(show);
  show->add_flag("--show-password", o_.show_password, "show the password itself");
  show->add_option("--field", o_.field,
                   "only this field: name, user, password, category, vendor, expires, notes, id");
  show->add_flag("--json", o_.json, "as a JSON object");
  show->add_option("--id", o_.id, "the entry's id, when several share its name");
  show->callback([this] { Show(); });

  auto* add = app.add_subcommand("add", "add an entry");
  file(add);
  name(add);
  AddEntryOptions(*add, false);
  add->callback([this] { AddEntry(); });

  auto* edit = app.add_subcommand("edit", "change an entry");
  file(edit);
  name(edit);
  AddEntryOptions(*edit, true);
  edit->callback([this] { EditEntry(); });

  auto* rm = app.add_subcommand("rm", "delete an entry");
  file(rm);
  name(rm);
  rm->add_option("--id", o_.id, "the entry's id, when several share its name");
  rm->callback([this] { RemoveEntry(); });

  auto* category = app.add_subcommand("category", "list, add, rename or delete categories");
  // Each group needs one of its own subcommands, with fallthrough as at the top level.
  category->require_subcommand(1);
  category->fallthrough();
  auto* cls = category->add_subcommand("ls", "category names in name order");
  file(cls);
  cls->callback([this] { CategoryList(); });
  auto* cadd = category->add_subcommand("add", "add a category");
  file(cadd);
  cadd->add_option("NAME", o_.category_name, "the category's name")->required();
  cadd->callback([this] { CategoryAdd(); });
  auto* crename = category->add_subcommand("rename", "rename a category");
  file(crename);
  crename->add_option("NAME", o_.category_name, "the category's name")->required();
  crename->add_option("NEW", o_.category_new_name, "its new name")->required();
  crename->callback([this] { CategoryRename(); });
  auto* crm = category->add_subcommand("rm", "delete a category no entry uses");
  file(crm);
  crm->add_option("NAME", o_.category_name, "the category's name")->required();
  crm->callback([this] { CategoryRemove(); });

  auto* vendor = app.add_subcommand("vendor", "list, show, add, change or delete vendors");
  vendor->require_subcommand(1);
  vendor->fallthrough();
  // The vendor commands bind to the same o_.name and o_.id as the entry commands.
  auto vendor_name = [this](CLI::App* c) {
    c->add_option("NAME", o_.name, "the vendor's name (case is ignored)")->required();
    c->add_option("--id", o_.id, "the vendor's id, when several share its name");
  };
  auto* vls = vendor->add_subcommand("ls", "vendor names in name order");
  file(vls);
  vls->callback([this] { VendorList(); });
  auto* vshow = vendor->add_subcommand("show", "a vendor's fields");
  file(vshow);
  vendor_name(vshow);
  vshow->add_flag("--json", o_.json, "as a JSON object");
  vshow->callback([this] { VendorShow(); });
  auto* vadd = vendor->add_subcommand("add", "add a vendor");
  file(vadd);
  vadd->add_option("NAME", o_.name, "the vendor's name")->required();
  AddVendorOptions(*vadd);
  vadd->callback([this] { VendorAdd(); });
  auto* vedit = vendor->add_subcommand("edit", "change a vendor");
  file(vedit);
  vendor_name(vedit);
  // --name goes into the vendor change itself and stays unset when it is not given.
  vedit->add_option("--name", o_.vendor.name, "a new name for the vendor");
  AddVendorOptions(*vedit);
  vedit->callback([this] { VendorEdit(); });
  auto* vrm = vendor->add_subcommand("rm", "delete a vendor no entry uses");
  file(vrm);
  vendor_name(vrm);
  vrm->callback([this] { VendorRemove(); });

  auto* clip = app.add_subcommand(
      "clip", "copy the password to the clipboard and clear it after SECONDS (default 10)");
  file(clip);
  name(clip);
  // SECONDS is an optional positional argument; left out, it keeps the default of 10.
  clip->add_option("SECONDS", o_.seconds, "seconds until the clipboard is cleared")
      ->check(CLI::Range(1, 3600));
  clip->add_option("--id", o_.id, "the entry's id, when several share its name");
  clip->callback([this] { Clip(); });

  // generate takes no FILE and opens nothing.
  auto* generate = app.add_subcommand("generate", "a new random password or passphrase");
  generate->add_option("--length", o_.length, "the password's length")->check(CLI::Range(4, 255));
  generate->add_flag("--no-symbols", o_.no_symbols, "letters and digits only");
  generate->add_option("--words", o_.words, "a passphrase of N words instead")
      ->check(CLI::Range(1, 64));
  generate->callback([this] { Generate(); });

  auto* exporter = app.add_subcommand("export", "every entry as CSV or JSON on standard output");
  file(exporter);
  exporter->add_option("--format", o_.format, "csv or json")->check(CLI::IsMember({"csv", "json"}));
  exporter->callback([this] { Export(); });

  auto* importer = app.add_subcommand(
      "import", "add the entries of a CSV or JSON export read from standard input");
  file(importer);
  importer->add_option("--format", o_.format, "csv or json")->check(CLI::IsMember({"csv", "json"}));
  importer->add_flag("--dry-run", o_.dry_run, "show what would be added, store nothing");
  importer->callback([this] { Import(); });

  auto* passwd = app.add_subcommand("passwd", "change the master password");
  file(passwd);
  kdf(passwd);
  passwd->callback([this] { ChangePassword(); });

  auto* protect = app.add_subcommand(
      "protect", "protect an older password file with a salted, slow key and AES-256-XTS");
  file(protect);
  kdf(protect);
  protect->add_option("--backup", o_.backup, "keep the file as it was under this name");
  protect->callback([this] { Protect(); });
}

// ChangedFileSince gives a text only when the count of refused units has grown since Run began.
// The message names FILE when one was given, otherwise the text that came back.
bool Cli::ChangedFileTold() {
  // A unit of a protected file that failed its check stops whatever read
  // it, in whichever layer: what the person is told is what happened.
  const std::optional<std::string> changed = platform::ChangedFileSince(refusals_);
  if (!changed) return false;
  err_ << "vaultara-cli: " << (o_.file.empty() ? *changed : o_.file) << ": "
       << platform::kChangedFileText << "\n";
  return true;
}

int Cli::Run(const std::vector<std::string>& args) {
  // Taken before anything reads a file, so only the refusals of this command are counted.
  refusals_ = platform::ChangedFileCount();
  CLI::App app{"vaultara-cli: the password file from the terminal", "vaultara-cli"};
  Define(app);
  // Reversed because CLI11's vector parse takes its arguments last-first; popping the back then
  // drops the program's name.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  if (!reversed.empty()) reversed.pop_back();  // the program's name
  try {
    // The commands run inside parse, from their callbacks; the session
    // exists from here so that they share one set-up.
    data::ProfileInternationalSettings international(platform_);
    // Loaded before parse, since the commands run inside it and parse and print dates.
    app::LoadProgramDateFormats(international);
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // Help goes to standard output with status 0.
    out_ << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out_ << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    // Explained works on the original args, not on the reversed copy.
    err_ << "vaultara-cli: " << Explained(app, args, e) << "\n";
    return kMisuse;
  } catch (const CliMisuse& e) {
    err_ << "vaultara-cli: " << e.what() << "\n";
    return kMisuse;
  } catch (const CliFailure& e) {
    // The session is dropped first. A refused unit, if there was one, is then reported in place of
    // the failure's own text.
    session_.reset();
    if (ChangedFileTold()) return kFailure;
    // A failure with empty text prints nothing more.
    if (*e.what() != '\0') err_ << "vaultara-cli: " << e.what() << "\n";
    return kFailure;
  } catch (const std::exception& e) {
    session_.reset();
    if (ChangedFileTold()) return kFailure;
    err_ << "vaultara-cli: " << e.what() << "\n";
    return kFailure;
  }
  return 0;
}

// ---- The password file ----------------------------------------------------

void Cli::Init() {
  // Creates FILE with a new master password, using the key derivation of --kdf-ms when given.
  const platform::SecretString password = Secrets().NewMasterPassword(o_.file, "VAULTARA_PASSWORD");
  PasswordFile session(platform_, Reporter());
  session.Create(o_.file, password, Protection());
  out_ << "created " << o_.file << "\n";
}

std::string Cli::ReplaceableFile() {
  std::string target;
  // A path whose links do not resolve is reported as no such password file.
  if (platform_.ResolveLinks(ToFileText(o_.file), &target) != platform::syserr::kOk) {
    throw CliFailure(o_.file + ": no such password file");
  }
  // Checked on both the path as given and its resolved target.
  RequireWritable(platform_, o_.file, target);
  return target;
}

void Cli::ChangePassword() {
  // The order matters: first the file is resolved and checked, then the old password must open it,
  // and only then is the new password asked for. A wrong old password therefore fails before a new
  // one is typed. The change itself works on the resolved target, not on the link.
  const std::string target = ReplaceableFile();
  const platform::SecretString old_password = Secrets().MasterPassword(o_.file);
  {
    // The old password must open the file before a new one is asked for.
    PasswordFile session(platform_, Reporter());
    session.Open(o_.file, old_password);
  }
  const platform::SecretString new_password =
      Secrets().NewMasterPassword(o_.file, "VAULTARA_NEW_PASSWORD");
  // An empty failure text means the change succeeded.
  const std::string failure =
      ChangeMasterPassword(platform_, target, OwnerPassword(old_password).view(),
                           OwnerPassword(new_password, true).view(), Protection());
  if (!failure.empty()) {
    throw CliFailure(o_.file + ": the master password was not changed: " + failure +
                     "; the file is unchanged");
  }
  out_ << "master password changed\n";
}

std::optional<platform::Argon2Parameters> Cli::Protection() const {
  // Without --kdf-ms, nullopt leaves the parameters to the default measurement. With it, each call
  // calibrates Argon2 anew to that many milliseconds.
  if (!o_.kdf_milliseconds) return std::nullopt;
  return platform::CalibrateArgon2(*o_.kdf_milliseconds);
}

void Cli::Protect() {
  const std::string target = ReplaceableFile();
  const platform::SecretString password = Secrets().MasterPassword(o_.file);
  // Both flags are read while the file is open and kept after the session closes, which happens
  // before the file is replaced.
  bool old_protection = false;
  bool utf8 = false;
  {
    PasswordFile session(platform_, Reporter());
    session.Open(o_.file, password);
    old_protection = session.old_protection();
    utf8 = session.utf8();
  }
  ProtectionRequest request;
  if (o_.backup) request.backup_path = ToFileText(*o_.backup);
  request.parameters = Protection();
  // The request keeps the file's current text encoding.
  request.utf8 = utf8;
  const platform::SecretString owner = OwnerPassword(password);
  const ProtectionOutcome outcome = ProtectPasswordFile(platform_, target, owner.view(), request);
  // A problem stops the command before anything is printed.
  if (!outcome.problem.empty()) throw CliFailure(o_.file + ": " + outcome.problem);
  out_ << "protected " << o_.file << "\n";
  // A conversion problem fails the command with status 1 even though the file is already protected
  // and "protected" has been printed.
  if (!outcome.conversion_problem.empty()) {
    throw CliFailure(o_.file + ": " + outcome.conversion_problem +
                     "; the file is protected and keeps the letters of Western European "
                     "languages only");
  }
  if (outcome.text_converted) {
    out_ << "its text is kept in UTF-8 now: names, notes and passwords may be in any script\n";
  }
  // The backup keeps the file as it was, so the warning depends on which protection it had.
  if (o_.backup && old_protection) {
    out_ << "the backup " << *o_.backup
         << " keeps the first version of the protection, which does not find changes made to "
            "it outside Vaultara\n";
  } else if (o_.backup) {
    out_ << "the backup " << *o_.backup
         << " keeps the old, weak cipher: anyone who gets it can guess the master password "
            "quickly; delete it once the protected file is known to be good\n";
  }
}

// ---- Entries --------------------------------------------------------------

void Cli::PrintEntries(const std::vector<EntryRecord>& entries) {
  // Each name goes through TerminalText before it is printed.
  for (const EntryRecord& e : entries) out_ << TerminalText(e.name) << "\n";
}

void Cli::List() {
  PasswordFile& file = Open();
  EntryFilter filter;
  if (o_.entry.category) {
    // FindCategory gives one id or none.
    const std::optional<int32_t> id = file.FindCategory(*o_.entry.category);
    if (!id) throw CliFailure("no category named \"" + *o_.entry.category + "\"");
    filter.category_id = *id;
  }
  if (o_.entry.vendor) {
    // Vendors may share a name, so several matches are refused just like none.
    const std::vector<int32_t> ids = file.FindVendors(*o_.entry.vendor);
    if (ids.empty()) throw CliFailure("no vendor named \"" + *o_.entry.vendor + "\"");
    if (ids.size() > 1) throw CliFailure("several vendors are named \"" + *o_.entry.vendor + "\"");
    filter.vendor_id = ids[0];
  }
  // Names are all the listing prints.
  filter.names_only = true;
  PrintEntries(file.Entries(filter));
}

void Cli::Search() {
  EntryFilter filter;
  filter.name_contains = o_.text;
  filter.names_only = true;
  // Opens read-only and prints the names that match.
  PrintEntries(Open().Entries(filter));
}

EntryRecord Cli::OneEntry(bool writing) {
  // Takes entries whose name equals NAME. With --id, it returns the one among them with that id,
  // so an id that belongs to another name is refused. Without --id, exactly one must match, and
  // several fail with a line for each giving its id, user, category and vendor when set. Full
  // records are read with Entry, since the filter asks for names only.
  PasswordFile& file = Open(writing);
  EntryFilter filter;
  filter.name_equals = o_.name;
  filter.names_only = true;
  const std::vector<EntryRecord> entries = file.Entries(filter);
  if (o_.id) {
    for (const EntryRecord& e : entries) {
      if (e.id == *o_.id) return file.Entry(e.id);
    }
    throw CliFailure("no entry \"" + o_.name + "\" with id " + std::to_string(*o_.id));
  }
  if (entries.empty()) throw CliFailure("no entry named \"" + o_.name + "\"");
  if (entries.size() > 1) {
    std::string list;
    for (const EntryRecord& named : entries) {
      const EntryRecord e = file.Entry(named.id);
      list += "\n  id " + std::to_string(e.id) + ": " + e.name +
              (e.user.empty() ? "" : ", user " + e.user) +
              (e.category.empty() ? "" : ", category " + e.category) +
              (e.vendor.empty() ? "" : ", vendor " + e.vendor);
    }
    throw CliFailure(std::to_string(entries.size()) + " entries are named \"" + o_.name +
                     "\"; give --id:" + list);
  }
  return file.Entry(entries.front().id);
}

void Cli::Show() {
  const EntryRecord e = OneEntry();
  // The password is masked unless --show-password is given. --field password prints it unmasked
  // either way.
  const std::string password = o_.show_password ? e.password : "********";
  // --field prints one value without TerminalText and takes precedence over --json.
  if (o_.field) {
    const std::string& f = *o_.field;
    if (f == "name") {
      out_ << e.name << "\n";
    } else if (f == "user") {
      out_ << e.user << "\n";
    } else if (f == "password") {
      out_ << e.password << "\n";
    } else if (f == "category") {
      out_ << e.category << "\n";
    } else if (f == "vendor") {
      out_ << e.vendor << "\n";
    } else if (f == "expires") {
      out_ << app::IsoDate(e.expires) << "\n";
    } else if (f == "notes") {
      out_ << e.notes << "\n";
    } else if (f == "id") {
      out_ << e.id << "\n";
    } else {
      throw CliMisuse("no field \"" + f +
                      "\" (name, user, password, category, vendor, expires, notes, id)");
    }
    return;
  }
  if (o_.json) {
    // The keys keep this order in the output. The password is added only with --show-password.
    nlohmann::ordered_json j = {{"id", e.id},         {"name", e.name},
                                {"user", e.user},     {"category", e.category},
                                {"vendor", e.vendor}, {"expires", app::IsoDate(e.expires)},
                                {"notes", e.notes}};
    if (o_.show_password) j["password"] = e.password;
    out_ << j.dump(2) << "\n";
    return;
  }
  out_ << "Name: " << TerminalText(e.name) << "\n"
       << "User: " << TerminalText(e.user) << "\n"
       << "Password: " << TerminalText(password) << "\n"
       << "Category: " << TerminalText(e.category) << "\n"
       << "Vendor: " << TerminalText(e.vendor) << "\n"
       << "Expires: "
       << (e.expires == 0 ? "" : app::IsoDate(e.expires) + " (" + app::ShortDate(e.expires) + ")")
       << "\n"
       << "Notes: " << TerminalText(e.notes, true) << "\n";
}

// Copies each option given and leaves the rest unset. --expires must parse as a date in one of the
// loaded formats. The password comes from a prompt for entry_name or from the generator, and the
// two cannot both be set because their options exclude each other.
EntryChange Cli::ChangeFromOptions(const std::string& entry_name) {
  const EntryOptions& e = o_.entry;
  EntryChange change;
  change.user = e.user;
  change.category = e.category;
  change.vendor = e.vendor;
  change.notes = e.notes;
  change.name = e.name;
  if (e.expires) {
    const std::optional<int32_t> day = app::ParseDate(*e.expires);
    if (!day) {
      throw CliFailure("--expires: not a date; give it as " + app::DateFormats());
    }
    change.expires = *day;
  }
  if (e.password_prompt) change.password = Secrets().EntryPassword(entry_name);
  // Called with words 0, so the result is always a password, never a pass-phrase.
  if (e.generate) change.password = Generated(e.length, e.no_symbols, 0);
  return change;
}

void Cli::AddEntry() {
  PasswordFile& file = Open(true);
  EntryChange change = ChangeFromOptions(o_.name);
  // For add, the name is the NAME argument, since add has no --name.
  change.name = o_.name;
  const int32_t id = file.AddEntry(change);
  // The password held in the change is wiped once the entry is stored.
  if (change.password) platform::WipeString(*change.password);
  out_ << "added " << o_.name << " (id " << id << ")\n";
}

void Cli::EditEntry() {
  // OneEntry(true) opens the file for writing and leaves it in session_, which the edit then uses.
  const EntryRecord e = OneEntry(true);
  EntryChange change = ChangeFromOptions(e.name);
  session_->EditEntry(e.id, change);
  if (change.password) platform::WipeString(*change.password);
  // Reports the new name when --name was given.
  out_ << "changed " << change.name.value_or(e.name) << " (id " << e.id << ")\n";
}

void Cli::RemoveEntry() {
  // As in EditEntry, OneEntry leaves the writable session in session_.
  const EntryRecord e = OneEntry(true);
  session_->RemoveEntry(e.id, true);
  out_ << "deleted " << e.name << " (id " << e.id << ")\n";
}

void Cli::Clip() {
  // Not const, so the password can be wiped afterwards.
  EntryRecord e = OneEntry();
  const std::string failure = CopyToClipboard(e.password, o_.seconds);
  // Wiped before the failure is checked, so the copy is wiped on both paths.
  platform::WipeString(e.password);
  if (!failure.empty()) throw CliFailure(failure);
  out_ << "the password of " << e.name << " is on the clipboard for " << o_.seconds << " seconds\n";
}

void Cli::Generate() {
  // Without --words, the count is 0 and a password is made.
  std::string made = Generated(o_.length, o_.no_symbols, o_.words.value_or(0));
  out_ << made << "\n";
  // Printed and then wiped from memory.
  platform::WipeString(made);
}

// ---- Categories -----------------------------------------------------------

void Cli::CategoryList() {
  // Opens read-only and prints one name per line.
  for (const CategoryRecord& c : Open().Categories()) out_ << TerminalText(c.name) << "\n";
}

void Cli::CategoryAdd() {
  // Opens for writing and prints the new category's id.
  const int32_t id = Open(true).AddCategory(o_.category_name);
  out_ << "added category " << o_.category_name << " (id " << id << ")\n";
}

void Cli::CategoryRename() {
  Open(true).RenameCategory(o_.category_name, o_.category_new_name);
  out_ << "renamed category " << o_.category_name << " to " << o_.category_new_name << "\n";
}

void Cli::CategoryRemove() {
  Open(true).RemoveCategory(o_.category_name, true);
  out_ << "deleted category " << o_.category_name << "\n";
}

// ---- Vendors --------------------------------------------------------------

int32_t Cli::OneVendor(bool writing) {
  // With --id, the id must belong to one of the vendors named NAME. Without it, exactly one must
  // match, and several fail with their ids listed, as in "ids 3, 7".
  PasswordFile& file = Open(writing);
  const std::vector<int32_t> ids = file.FindVendors(o_.name);
  if (o_.id) {
    if (std::find(ids.begin(), ids.end(), *o_.id) == ids.end()) {
      throw CliFailure("no vendor \"" + o_.name + "\" with id " + std::to_string(*o_.id));
    }
    return *o_.id;
  }
  if (ids.empty()) throw CliFailure("no vendor named \"" + o_.name + "\"");
  if (ids.size() > 1) {
    std::string list;
    for (int32_t id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
    throw CliFailure(std::to_string(ids.size()) + " vendors are named \"" + o_.name +
                     "\"; give --id (ids " + list + ")");
  }
  return ids.front();
}

void Cli::VendorList() {
  for (const VendorRecord& v : Open().Vendors()) out_ << TerminalText(v.name) << "\n";
}

void Cli::VendorShow() {
  const int32_t id = OneVendor();
  // Reads the vendor through the session that OneVendor opened.
  const VendorRecord v = session_->Vendor(id);
  if (o_.json) {
    nlohmann::ordered_json j = {{"id", v.id},       {"name", v.name},  {"address", v.address},
                                {"phone", v.phone}, {"fax", v.fax},    {"email", v.email},
                                {"url", v.url},     {"notes", v.notes}};
    out_ << j.dump(2) << "\n";
    return;
  }
  out_ << "Name: " << TerminalText(v.name) << "\n"
       << "Address: " << TerminalText(v.address, true) << "\n"
       << "Phone: " << TerminalText(v.phone) << "\n"
       << "Fax: " << TerminalText(v.fax) << "\n"
       << "E-mail: " << TerminalText(v.email) << "\n"
       << "URL: " << TerminalText(v.url) << "\n"
       << "Notes: " << TerminalText(v.notes, true) << "\n";
}

void Cli::VendorAdd() {
  // A copy of the options, with its name taken from the NAME argument.
  VendorChange change = o_.vendor;
  change.name = o_.name;
  const int32_t id = Open(true).AddVendor(change);
  out_ << "added vendor " << o_.name << " (id " << id << ")\n";
}

void Cli::VendorEdit() {
  const int32_t id = OneVendor(true);
  // The change's name is --name, so an unset one leaves the vendor's name as it is.
  session_->EditVendor(id, o_.vendor);
  out_ << "changed vendor " << o_.vendor.name.value_or(o_.name) << " (id " << id << ")\n";
}

void Cli::VendorRemove() {
  const int32_t id = OneVendor(true);
  session_->RemoveVendor(id, true);
  out_ << "deleted vendor " << o_.name << " (id " << id << ")\n";
}

// ---- Export and import ----------------------------------------------------

void Cli::Export() {
  // Opens read-only and writes every entry in the chosen format to standard output.
  ExportEntries(Open(), o_.format == "json" ? ExchangeFormat::kJson : ExchangeFormat::kCsv, out_);
}

void Cli::Import() {
  // Standard input carries the entries, so it cannot carry the password as well; this is refused
  // as misuse, with status 2.
  if (o_.password_stdin) {
    throw CliMisuse("import reads its entries from standard input; give the password otherwise");
  }
  const ExchangeFormat format = o_.format == "json" ? ExchangeFormat::kJson : ExchangeFormat::kCsv;
  // A dry run opens the file read-only.
  PasswordFile& file = Open(!o_.dry_run);
  const std::vector<ImportedEntry> entries = ReadImport(in_, format);
  // StoreImport is given the dry-run flag, so a dry run stores nothing.
  StoreImport(file, entries, o_.dry_run, out_);
}

}  // namespace

// Sets UTF-8 as the program's text encoding first, then runs a single Cli over the given streams.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, platform::Platform& platform) {
  // Arguments, paths and streams are UTF-8; a file opened may say otherwise.
  platform::SetProgramTextEncoding(platform::TextEncoding::kUtf8);
  Cli cli(in, out, err, platform);
  return cli.Run(args);
}

}  // namespace vaultara::cli
