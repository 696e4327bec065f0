#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/windows/entry_form.h"
#include "data/pictures/system_formats.h"
#include "tests/app/windows/table_windows_fixture.h"

namespace vaultara::app {

// The entry form run as the main window's list runs it, over the fixture's
// password file, with a short date other than the default.
class EntryFormFixture : public TableWindowsTest {
 protected:
  void SetUp() override {
    TableWindowsTest::SetUp();
    // A short date other than the default, so that the form is seen to
    // follow the system's.
    data::SystemFormats formats;
    formats.short_date = "dd.MM.yyyy";
    data::InstallSystemFormats(formats);
  }
  void TearDown() override {
    data::ResetSystemFormats();
    TableWindowsTest::TearDown();
  }

  // Runs the form with the request as the main window's list does: for an
  // insert a new record primed with the ids given, otherwise entry number
  // sysid read into the buffer.
  uint8_t Form(uint8_t request, int32_t sysid = 0, int32_t vendor = 0, int32_t category = 0) {
    EXPECT_EQ(g_.pro_guard.Open(), framework::LevelBenign);
    DictionaryTable& pro = g_.dictionary.pro;
    if (request == framework::RequestInsert) {
      pro.ClearBuffer();
      pro.SetLong("PRO:VENSYSID", vendor);
      pro.SetLong("PRO:TYPSYSID", category);
      EXPECT_EQ(g_.pro.PrimeNewRecord(true), framework::LevelBenign);
    } else {
      // The list re-reads the chosen entry under watch, so that a change
      // another program makes meanwhile is not overwritten.
      pro.SetLong("PRO:SYSID", sysid);
      data::Watch(pro.file);
      EXPECT_EQ(g_.pro.Fetch(pro.Key("PRO:K__")), framework::LevelBenign);
    }
    framework::Global().request = request;
    const uint8_t response = UpdateProduct(engine_, g_, desktop_);
    g_.pro_guard.Close();
    EXPECT_EQ(backend_.steps_left(), 0u);
    return response;
  }

  // Changes stored entry number sysid outside the windows.
  void ChangeEntry(int32_t sysid, const std::function<void(DictionaryTable&)>& change) {
    ASSERT_EQ(g_.pro_guard.Open(), framework::LevelBenign);
    DictionaryTable& pro = g_.dictionary.pro;
    pro.SetLong("PRO:SYSID", sysid);
    ASSERT_EQ(g_.pro.Fetch(pro.Key("PRO:K__")), framework::LevelBenign);
    change(pro);
    ASSERT_EQ(g_.pro.Update(), framework::LevelBenign);
    g_.pro_guard.Close();
  }

  // Notes what a control of the form shows at this point of the script.
  void Note(int control, std::string* shown) {
    backend_.Then([=](ui::Window& w) { *shown = ui::HeadlessBackend::Shows(w, control); });
  }
  void AddLinks() {
    for (const char* name : {"Banking", "Email"}) ASSERT_EQ(AddCategory(name), 0);
    for (const char* name : {"Acme", "Mozilla", "Zed"}) ASSERT_EQ(AddVendor(name), 0);
  }
};

}  // namespace vaultara::app
