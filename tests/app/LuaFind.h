#pragma once
// A main-script helper for whole-program reports: find(movie, name) is the
// first instance of that name below the movie, depth first, or nil.
namespace tolvtest {

inline constexpr const char* kLuaFindInstance = R"(
local function find(movie, name)
  for _, child in ipairs(movie:GetChildren() or {}) do
    if child:GetInstanceInfo().s_name == name then return child end
    if child.GetChildren then
      local found = find(child, name)
      if found then return found end
    end
  end
  return nil
end
)";

} // namespace tolvtest
