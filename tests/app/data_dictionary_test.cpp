/*
 * Checks the data dictionary that describes the password file's tables, then uses it against a
 * real file in a scratch folder. The first two tests inspect a freshly built dictionary: field
 * offsets, types and sizes, record lengths, keys with their flags, components and labels, memos,
 * file attributes, and the names and owner buffers that SetMasterPassword and SetPasswordFile
 * fill. PasswordFileTest then drives the low-level statements directly. It opens each table and
 * creates it when the file lacks it, adds records, fetches them through the alias tables, and
 * reopens the file with a wrong and then the right master password.
 */
#include "app/data_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/statements.h"
#include "store/diagnostics/file_info.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::app {
namespace {

using data::FieldType;
namespace kf = data::key_flag;

// Each field starts where the previous one ends, so offsets follow from the sizes. PRO has three
// 4-byte longs at 0, 4 and 8. NAME follows at 12 (12+60=72), USERID at 72 (72+255=327), PASSWORD
// at 327 (327+255=582), and EXPIREDATE at 582, giving the 586-byte record checked below.
TEST(DataDictionaryTest, FieldsLieAtTheirOffsetsInRecordsOfTheirSizes) {
  DataDictionary d(store::TheZephyronDriver());
  struct Expected {
    DictionaryTable* table;
    const char* field;
    uint32_t offset;
    FieldType type;
    uint32_t size;
  };
  const std::vector<Expected> fields = {
      {&d.pro, "PRO:SYSID", 0, FieldType::kLong, 4},
      {&d.pro, "PRO:VENSYSID", 4, FieldType::kLong, 4},
      {&d.pro, "PRO:TYPSYSID", 8, FieldType::kLong, 4},
      {&d.pro, "PRO:NAME", 12, FieldType::kString, 60},
      {&d.pro, "PRO:USERID", 72, FieldType::kString, 255},
      {&d.pro, "PRO:PASSWORD", 327, FieldType::kString, 255},
      {&d.pro, "PRO:EXPIREDATE", 582, FieldType::kLong, 4},
      {&d.typ, "TYP:SYSID", 0, FieldType::kLong, 4},
      {&d.typ, "TYP:PARENTS", 4, FieldType::kLong, 4},
      {&d.typ, "TYP:TYPETYPE", 8, FieldType::kLong, 4},
      {&d.typ, "TYP:NAME", 12, FieldType::kString, 60},
      {&d.typ, "TYP:DESCRIPTION", 72, FieldType::kString, 100},
      {&d.ven, "VEN:SYSID", 0, FieldType::kLong, 4},
      {&d.ven, "VEN:NAME", 4, FieldType::kString, 60},
      {&d.ven, "VEN:ADDRESS", 64, FieldType::kString, 500},
      {&d.ven, "VEN:PHONE", 564, FieldType::kString, 60},
      {&d.ven, "VEN:FAX", 624, FieldType::kString, 60},
      {&d.ven, "VEN:EMAIL", 684, FieldType::kString, 60},
      {&d.ven, "VEN:URL", 744, FieldType::kString, 100},
      {&d.dum, "DUM:SYSID", 0, FieldType::kLong, 4},
      {&d.dum, "DUM:NAME", 4, FieldType::kString, 60},
      {&d.typa, "TYPA:NAME", 12, FieldType::kString, 60},
      {&d.typa, "TYPA:DESCRIPTION", 72, FieldType::kString, 100},
      {&d.vena, "VENA:URL", 744, FieldType::kString, 100},
  };
  for (const Expected& e : fields) {
    // Field looks a descriptor up by its full prefixed label. The alias tables use their own
    // prefix (TYPA, VENA) yet must give the same layout as the tables they alias.
    const data::FieldDescriptor& f = e.table->Field(e.field);
    EXPECT_EQ(f.offset, e.offset) << e.field;
    EXPECT_EQ(f.type, e.type) << e.field;
    EXPECT_EQ(f.size, e.size) << e.field;
  }
  // These lengths are the last field's offset plus its size: TYP 72+100=172 and VEN 744+100=844.
  // DUM is 4+60=64.
  EXPECT_EQ(d.pro.file.record_length, 586u);
  EXPECT_EQ(d.typ.file.record_length, 172u);
  EXPECT_EQ(d.ven.file.record_length, 844u);
  EXPECT_EQ(d.dum.file.record_length, 64u);
  EXPECT_EQ(d.typa.file.record_length, 172u);
  EXPECT_EQ(d.vena.file.record_length, 844u);
  // The declaration lists the seven plain fields only. The memo is counted separately in
  // file.memos.
  EXPECT_EQ(d.pro.declaration.fields.size(), 7u);
  EXPECT_EQ(d.vena.declaration.fields.size(), 7u);
}

TEST(DataDictionaryTest, KeysMemosAttributesAndVariables) {
  DataDictionary d(store::TheZephyronDriver());
  struct Expected {
    DictionaryTable* table;
    const char* key;
    const char* description;
    uint32_t flags;
    std::vector<int32_t> components;
    bool auto_number;
  };
  // Every key is case-insensitive and optional. Only the primary keys carry kPrimary, and the name
  // keys of TYP and TYPA carry neither kPrimary nor kDup. That makes a category name unique per
  // category kind, which PasswordFileTest relies on.
  const uint32_t unique = kf::kPrimary | kf::kNoCase | kf::kOpt;
  const uint32_t dup = kf::kDup | kf::kNoCase | kf::kOpt;
  const std::vector<Expected> keys = {
      {&d.pro, "PRO:K__", "Primary Key", unique, {1}, true},
      {&d.pro, "PRO:K_VENNAME", "PRO:K_VENName", dup, {2, 4}, false},
      {&d.pro, "PRO:K_TYPNAME", "PRO:K_TYPName", dup, {3, 4}, false},
      {&d.pro, "PRO:K_NAME", "PRO:K_Name", dup, {4}, false},
      {&d.typ, "TYP:K__", "TYP:K__", unique, {1}, true},
      {&d.typ, "TYP:K_NAME", "By Name", kf::kNoCase | kf::kOpt, {3, 4}, false},
      {&d.typ, "TYP:K_PARENTNAME", "By Parent SysID, Name", dup, {2, 4}, false},
      {&d.ven, "VEN:K__", "Primary Key", unique, {1}, true},
      {&d.ven, "VEN:K_NAME", "VEN:K_Name", dup, {2}, false},
      {&d.dum, "DUM:K__", "Primary Key", unique, {1}, true},
      {&d.typa, "TYPA:K__", "TYPa:K__", unique, {1}, true},
      {&d.typa, "TYPA:K_NAME", "By Name", kf::kNoCase | kf::kOpt, {3, 4}, false},
      {&d.typa, "TYPA:K_PARENTNAME", "By Parent SysID, Name", dup, {2, 4}, false},
      {&d.vena, "VENA:K__", "Primary Key", unique, {1}, true},
      {&d.vena, "VENA:K_NAME", "VENa:K_Name", dup, {2}, false},
  };
  // Components are 1-based field positions. For example PRO:K_VENNAME {2, 4} orders by VENSYSID
  // and then NAME. TYP:K_NAME {3, 4} groups by TYPETYPE before NAME.
  for (const Expected& e : keys) {
    const data::KeyControlBlock& key = e.table->Key(e.key);
    EXPECT_EQ(key.flags, e.flags) << e.key;
    EXPECT_EQ(key.components, e.components) << e.key;
    const KeyInfo* info = nullptr;
    // KeyInfo entries are matched to the key by pointer, not by label. The label is then checked
    // separately, so a KeyInfo pointing at the wrong key would fail here.
    for (const KeyInfo& k : e.table->keys) {
      if (k.key == &key) info = &k;
    }
    ASSERT_NE(info, nullptr) << e.key;
    EXPECT_EQ(info->label, e.key);
    EXPECT_EQ(info->description, e.description) << e.key;
    EXPECT_EQ(info->auto_number, e.auto_number) << e.key;
  }
  EXPECT_EQ(d.pro.keys.size(), 4u);
  EXPECT_EQ(d.typ.keys.size(), 3u);
  EXPECT_EQ(d.ven.keys.size(), 2u);
  EXPECT_EQ(d.dum.keys.size(), 1u);

  // Only the entry and vendor tables, and the vendor alias, carry one 8000-byte memo with no
  // flags.
  for (DictionaryTable* t : {&d.pro, &d.ven, &d.vena}) {
    ASSERT_EQ(t->file.memos.size(), 1u) << t->prefix;
    EXPECT_EQ(t->file.memos[0]->size, 8000u);
    EXPECT_EQ(t->file.memos[0]->flags, 0u);
  }
  EXPECT_TRUE(d.typ.file.memos.empty());
  EXPECT_TRUE(d.dum.file.memos.empty());

  d.SetMasterPassword("sesame");
  d.SetPasswordFile("/home/ann/mine.vapwd");
  // SetMasterPassword and SetPasswordFile act on every table, aliases and the dummy included.
  for (DictionaryTable* t : d.Tables()) {
    EXPECT_EQ(t->file.attributes, 0x17) << t->prefix;
    // The owner is not a copy. It points into the 100-byte global master-password buffer, so a
    // later SetMasterPassword reaches every open of every table without rebuilding the dictionary.
    EXPECT_EQ(t->file.owner.data, d.globals.master_password.data());
    EXPECT_EQ(t->file.owner.length, 100);
    EXPECT_EQ(t->file.owner.Read(), "sesame");
  }
  // A table's file name is the password file path followed by a backslash, an exclamation mark and
  // the table's name. It sits in a 200-byte blank-padded buffer, hence TrimRight.
  EXPECT_EQ(std::string(data::TrimRight(d.pro.file.name.Read())),
            "/home/ann/mine.vapwd\\!Products");
  EXPECT_EQ(std::string(data::TrimRight(d.typa.file.name.Read())), "/home/ann/mine.vapwd\\!Types");
  // The alias shares its table's name buffer rather than holding a copy, so both always name the
  // same stored table.
  EXPECT_EQ(d.typa.file.name.data, d.typ.file.name.data);
  EXPECT_EQ(d.vena.file.name.data, d.ven.file.name.data);
  EXPECT_EQ(std::string(data::TrimRight(d.ven.file.name.Read())), "/home/ann/mine.vapwd\\!Vendors");
  EXPECT_EQ(d.pro.file.name.length, 200);
  // The dummy table's name is a single blank, unlike the 200-byte names of the stored tables.
  EXPECT_EQ(d.dum.file.name.length, 1);
  EXPECT_EQ(d.dum.file.name.data[0], ' ');
  // The global path buffer is 255 bytes, blank-padded like the table names.
  EXPECT_EQ(
      std::string(data::TrimRight(std::string_view(d.globals.password_file_name.data(), 255))),
      "/home/ann/mine.vapwd");
  EXPECT_EQ(d.globals.category_kind, 1);
  EXPECT_EQ(CategoryKindName(1), "Product Categories");
  EXPECT_EQ(CategoryKindName(2), "");
  EXPECT_EQ(d.typa.aliased, &d.typ);
  EXPECT_EQ(d.vena.aliased, &d.ven);
  // Buffers start cleared.
  EXPECT_EQ(d.pro.GetLong("PRO:SYSID"), 0);
  // ClearBuffer-like state at construction: longs read 0 and string fields are filled with blanks,
  // not zeros (NAME is at offset 12, 60 bytes).
  EXPECT_EQ(std::string(d.pro.record.data() + 12, 60), std::string(60, ' '));
}

// A password file built through the statements alone, as the program's
// windows do: a table the file lacks is created and opened again.
class PasswordFileTest : public platform::ScratchFolder {
 protected:
  // The password and file are set before any open. ClearErrors ensures each test starts with no
  // leftover error code, since test 219 reads data::ErrorCode directly.
  void SetUp() override {
    ScratchFolder::SetUp();
    path_ = PathOf("mine.vapwd");
    dictionary_.SetMasterPassword("correct horse");
    dictionary_.SetPasswordFile(path_);
    data::ClearErrors();
  }
  void TearDown() override {
    // DestroyStates runs before the scratch folder goes, while the file's states still exist to be
    // released.
    dictionary_.DestroyStates();
    ScratchFolder::TearDown();
  }

  // Only kFileNotFound leads to Create. Any other failure, such as a wrong password, is returned
  // unchanged. After a successful Create the table is opened again, so callers always end with an
  // open table or a nonzero code.
  static int32_t OpenOrCreate(DictionaryTable& table) {
    int32_t outcome = data::Open(table.file, platform::access_mode::kReadWriteDenyNone);
    if (outcome == data::err::kFileNotFound) {
      outcome = data::Create(table.file);
      if (outcome == 0) outcome = data::Open(table.file, platform::access_mode::kReadWriteDenyNone);
    }
    return outcome;
  }

  std::vector<std::string> TablesInFile() {
    store::InspectedFile file;
    // Inspects the file through the store layer with the same master password. If the file cannot
    // be opened, the EXPECT fails and the result is an empty list.
    EXPECT_TRUE(store::OpenForInspection(platform_, path_, "correct horse", &file).ok());
    std::vector<store::StoredTable> tables;
    if (file) {
      EXPECT_TRUE(store::ListTables(*file, &tables).ok());
    }
    std::vector<std::string> names;
    for (const auto& t : tables) names.push_back(t.name);
    return names;
  }

  int32_t AddCategory(int32_t id, const std::string& name) {
    DictionaryTable& t = dictionary_.typ;
    // The buffer is cleared first so that fields left over from a previous add are not stored with
    // this one.
    t.ClearBuffer();
    t.SetLong("TYP:SYSID", id);
    // Every category gets the same TYPETYPE, so two names that differ only in case collide on
    // TYP:K_NAME.
    t.SetLong("TYP:TYPETYPE", kCategoryKind);
    t.SetText("TYP:NAME", name);
    return data::Add(t.file);
  }

  DataDictionary dictionary_{store::TheZephyronDriver()};
  std::string path_;
};

TEST_F(PasswordFileTest, TablesAppearAsTheyAreFirstOpenedAndDummyNever) {
  ASSERT_EQ(OpenOrCreate(dictionary_.typ), 0);
  // Opening TYP created only its own stored table, TYPES, and nothing for the others yet.
  EXPECT_EQ(TablesInFile(), std::vector<std::string>{"TYPES"});
  for (DictionaryTable* t :
       {&dictionary_.pro, &dictionary_.typa, &dictionary_.ven, &dictionary_.vena}) {
    ASSERT_EQ(OpenOrCreate(*t), 0) << t->prefix;
  }
  // Five opens give three stored tables because TYPA and VENA resolve to the same TYPES and
  // VENDORS names as their tables. DUM is never opened.
  EXPECT_EQ(TablesInFile(), (std::vector<std::string>{"PRODUCTS", "TYPES", "VENDORS"}));
  EXPECT_TRUE(store::LooksEnciphered(platform_, path_));
}

TEST_F(PasswordFileTest, CategoryNamesAreUniqueRegardlessOfCaseVendorAndEntryNamesNot) {
  for (DictionaryTable* t : {&dictionary_.typ, &dictionary_.ven, &dictionary_.pro}) {
    ASSERT_EQ(OpenOrCreate(*t), 0);
  }
  ASSERT_EQ(AddCategory(1, "Banking"), 0);
  // Refused by the case-insensitive unique name key, and the code also stays in the global error
  // state. Id 2 is therefore never stored, which is why the alias later looks for id 3.
  EXPECT_EQ(AddCategory(2, "BANKING"), data::err::kCreatesDuplicateKey);
  EXPECT_EQ(data::ErrorCode(), data::err::kCreatesDuplicateKey);
  EXPECT_EQ(AddCategory(3, "Shopping"), 0);

  DictionaryTable& ven = dictionary_.ven;
  for (int32_t id : {1, 2}) {
    ven.ClearBuffer();
    ven.SetLong("VEN:SYSID", id);
    ven.SetText("VEN:NAME", "Acme");
    // 500 characters fill VEN:ADDRESS exactly, checked again through the alias at the end.
    ven.SetText("VEN:ADDRESS", std::string(500, 'a'));
    EXPECT_EQ(data::Add(ven.file), 0);
  }
  DictionaryTable& pro = dictionary_.pro;
  for (int32_t id : {1, 2}) {
    pro.ClearBuffer();
    pro.SetLong("PRO:SYSID", id);
    pro.SetText("PRO:NAME", "Mail");
    pro.SetText("PRO:PASSWORD", "s3cret");
    // The memo is written straight into its buffer. The memo has no entry among the fields set by
    // SetText.
    pro.Memo("PRO:NOTES").buffer[0] = 'n';
    EXPECT_EQ(data::Add(pro.file), 0);
  }
  EXPECT_EQ(data::RecordsFile(ven.file), 2);
  EXPECT_EQ(data::RecordsFile(pro.file), 2);
  // An entry with no vendor still appears in the vendor-name order.
  EXPECT_EQ(data::RecordsKey(pro.Key("PRO:K_VENNAME")), 2);

  // The alias reads the same table through its own buffer.
  ASSERT_EQ(OpenOrCreate(dictionary_.typa), 0);
  // The lookup value goes into the alias's own buffer. GetFileKey then fetches by the primary key
  // built from it and fills that buffer.
  dictionary_.typa.SetLong("TYPA:SYSID", 3);
  ASSERT_EQ(data::GetFileKey(dictionary_.typa.file, dictionary_.typa.Key("TYPA:K__")), 0);
  EXPECT_EQ(dictionary_.typa.GetText("TYPA:NAME"), "Shopping");
  ASSERT_EQ(OpenOrCreate(dictionary_.vena), 0);
  dictionary_.vena.SetLong("VENA:SYSID", 2);
  ASSERT_EQ(data::GetFileKey(dictionary_.vena.file, dictionary_.vena.Key("VENA:K__")), 0);
  EXPECT_EQ(dictionary_.vena.GetText("VENA:NAME"), "Acme");
  EXPECT_EQ(dictionary_.vena.GetText("VENA:ADDRESS").size(), 500u);
}

TEST_F(PasswordFileTest, AWrongMasterPasswordFailsTheOpen) {
  ASSERT_EQ(OpenOrCreate(dictionary_.typ), 0);
  ASSERT_EQ(AddCategory(1, "Banking"), 0);
  // The first dictionary's states are destroyed so the second dictionary below opens the file
  // afresh.
  dictionary_.DestroyStates();

  DataDictionary other(store::TheZephyronDriver());
  // The path is set before the password here, the reverse of SetUp. Either order works because the
  // owner points at the shared password buffer.
  other.SetPasswordFile(path_);
  other.SetMasterPassword("wrong horse");
  // A wrong master password is reported as an invalid data file rather than a distinct password
  // error.
  EXPECT_EQ(data::Open(other.typ.file, platform::access_mode::kReadWriteDenyNone),
            data::err::kInvalidDataFile);
  // No rebuild is needed between the two opens: changing the password buffer is enough for the
  // same file descriptor to succeed.
  other.SetMasterPassword("correct horse");
  EXPECT_EQ(data::Open(other.typ.file, platform::access_mode::kReadWriteDenyNone), 0);
  other.typ.SetLong("TYP:SYSID", 1);
  ASSERT_EQ(data::GetFileKey(other.typ.file, other.typ.Key("TYP:K__")), 0);
  EXPECT_EQ(other.typ.GetText("TYP:NAME"), "Banking");
  other.DestroyStates();
}

}  // namespace
}  // namespace vaultara::app
