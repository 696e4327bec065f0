/*
 * Picks the manual page for a window's title and finds the manual's folder from the running
 * program's path. ManualFolder reads the program's path, ManualFolderFor tries the two places the
 * manual may stand, and ManualPageIn joins the folder found to the page ManualPage picks.
 */
#include "app/manual.h"

#include <array>
#include <utility>

namespace vaultara::app {

namespace fs = std::filesystem;

std::string ManualPage(std::string_view window_title) {
  // Longest starts first: "Update Product Categories" before "Update Product".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kPages{{
      {"Vaultara - Open Password File", "login.html"},
      {"Vaultara - Unlock Password File", "login.html"},
      {"Vaultara - New Password File", "login.html"},
      {"Vaultara Password Manager", "main_window.html"},
      {"Update Product Categories", "categories.html"},
      {"Browsing Product Categories", "categories.html"},
      {"Update Product", "entry_form.html"},
      {"Update Vendor", "vendors.html"},
      {"Vendors", "vendors.html"},
  }};
  for (const auto& [start, page] : kPages) {
    if (window_title.starts_with(start)) return std::string(page);
  }
  return "index.html";
}

std::string ManualPageIn(const std::string& folder, std::string_view window_title) {
  return folder.empty() ? std::string() : folder + "/" + ManualPage(window_title);
}

std::string ManualFolderFor(const fs::path& program) {
  const fs::path folder = program.parent_path();
  std::error_code error;
  // The folder beside the program is tried first; for a program in /usr/bin the second is
  // /usr/share/doc/vaultara/manual.
  for (const fs::path& manual :
       {folder / "manual", folder.parent_path() / "share/doc/vaultara/manual"}) {
    if (fs::is_regular_file(manual / "index.html", error))
      return manual.lexically_normal().string();
  }
  return {};
}

std::string ManualFolder() {
  std::error_code error;
  // On Linux /proc/self/exe links to the running program's file; when it cannot be read, there is
  // no manual folder.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : ManualFolderFor(program);
}

}  // namespace vaultara::app
