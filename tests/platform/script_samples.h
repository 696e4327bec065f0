#pragma once

#include <string>
#include <vector>

namespace vaultara::platform {

// piece given times over ("ł" 30 times: a text of 60 bytes).
inline std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// An entry's texts in one script, as a person would give them.
struct ScriptSample {
  std::string name;
  std::string user;
  std::string password;
  std::string notes;
};

// One entry for each script a password file keeps, and one holding each
// field's room (name 60, user id 255, password 255, notes 8000 bytes) to the
// byte. No text holds a line break, so each types as one line.
inline const std::vector<ScriptSample>& ScriptSamples() {
  static const std::vector<ScriptSample> samples = {
      {"Crème Brûlée", "zoë.émile", "çàéîõü-ß", "Très bien"},
      {"Łódź Tram 🚋", "żółw", "Zażółć gęślą jaźń", "Bilet miesięczny"},
      {"Αθήνα Τράπεζα", "χρήστης", "κωδικός-ΣΟΦΊΑ", "σημειώσεις"},
      {"Москва Банк", "пользователь", "пароль-ЁЖ", "заметки"},
      {"בנק הפועלים", "משתמש", "סיסמה", "הערות"},
      {"بنك مصر", "مستخدم", "كلمة-السر", "ملاحظات"},
      {"中国银行", "用户", "密码", "备注"},
      {"東京タワー", "ユーザー", "パスワード", "メモ"},
      {"🙂 Smile", "🙂", "🔑🗝️", "📝"},
      {Repeat("ł", 30), Repeat("東", 85), Repeat("🔑", 63) + "xyz", Repeat("ж", 4000)},
  };
  return samples;
}

}  // namespace vaultara::platform
