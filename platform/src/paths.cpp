// The drive root, the device folder, the desktop current directory and the Windows path mapper.
#include "paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core.h"

namespace plat::detail {
namespace {

// ---- Name conversions ------------------------------------------------------------------------

// CP1252 bytes 0x80..0x9F; the five unassigned bytes keep their own value, as Windows maps them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Both backslash and forward slash count as separators, so "C:/a\b" splits into the same
// components as "C:\a\b".
bool IsSep(char32_t c) { return c == U'\\' || c == U'/'; }

// ---- Configuration ---------------------------------------------------------------------------

struct CurrentDir {
  // Set by EnsureCwdLocked once the start folder exists on disk. A default-built CurrentDir, drive
  // C with no components, stands for "C:\".
  bool ready = false;
  char32_t drive = U'C';
  // These come from names found on disk, so paths built on the current directory use the host's
  // letter case.
  std::vector<CodePoints> comps;  // on-disk spelling
};

// The configuration shared by the whole process. loaded is set by LoadConfigLocked after it fills
// root and devDir from the environment, or by SetRootOverride, which skips the environment.
struct Config {
  bool loaded = false;
  std::string root;
  std::string devDir;
  CurrentDir cwd;
};

// Guards every read and write of g_config. The functions with a Locked suffix here are called with
// it held.
std::mutex g_configMutex;
Config g_config;

// Returns the last part of /proc/self/exe, for example "app" for "/usr/bin/app". readlink does not
// add a terminator, so one byte is kept free and buf[n] is set to zero. If readlink fails or the
// link ends in a slash, the short name the C library recorded at start-up is used instead.
std::string ExecutableName() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    const char* slash = strrchr(buf, '/');
    const char* name = slash ? slash + 1 : buf;
    if (*name) return name;
  }
  return program_invocation_short_name;
}

// Tries $HOME, then the password entry of the real user, then ".".
std::string HomeDir() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

// A lone "/" is kept as it is, and "/a//" becomes "/a".
std::string StripTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Does work only while loaded is false, so the environment is read once until the configuration is
// reset. Example: with no PLAT_ROOT, HOME=/home/u and executable "app", root becomes
// /home/u/.local/share/app/root and devDir becomes that root plus "/dev". cwd is reset so that
// EnsureCwdLocked builds it again under the new root.
void LoadConfigLocked() {
  if (g_config.loaded) return;
  const char* root = getenv("PLAT_ROOT");
  if (root && *root) {
    g_config.root = StripTrailingSlashes(root);
  } else {
    const char* xdg = getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME is used only when it is an absolute path; anything else falls back to the home
    // directory.
    std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : HomeDir() + "/.local/share";
    g_config.root = StripTrailingSlashes(base) + "/" + ExecutableName() + "/root";
  }
  const char* dev = getenv("PLAT_DEVDIR");
  g_config.devDir = (dev && *dev) ? StripTrailingSlashes(dev) : g_config.root + "/dev";
  g_config.cwd = CurrentDir{};
  g_config.loaded = true;
}

// ---- Lexical normalisation -------------------------------------------------------------------

bool IsDeviceName(const CodePoints& comp) {
  // The reserved DOS names, also with an extension ("NUL.TXT").
  size_t end = comp.find(U'.');
  // The base name ends at the first dot, and trailing spaces before it are dropped, so "NUL.TXT"
  // and "nul " both give "NUL".
  if (end == CodePoints::npos) end = comp.size();
  while (end > 0 && comp[end - 1] == U' ') --end;
  char base[5] = {};
  // Lengths are checked before the copy loop, so at most four characters go into the five-byte
  // base and a terminator always remains.
  if (end < 3 || end > 4) return false;
  for (size_t i = 0; i < end; ++i) {
    char32_t c = comp[i];
    // ASCII letters are upper-cased, so "con" matches. Any non-ASCII character means the name is
    // not a device.
    if (c >= U'a' && c <= U'z') c -= 32;
    if (c > 0x7F) return false;
    base[i] = static_cast<char>(c);
  }
  if (end == 3) return !strcmp(base, "CON") || !strcmp(base, "PRN") || !strcmp(base, "AUX") || !strcmp(base, "NUL");
  // Only the digits 1 to 9 follow COM or LPT, so "COM0" and "LPT10" are ordinary names.
  return (!strncmp(base, "COM", 3) || !strncmp(base, "LPT", 3)) && base[3] >= '1' && base[3] <= '9';
}

// Rejects values above 0x10FFFF and the surrogate range 0xD800 to 0xDFFF.
bool ValidCodePoint(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// Output of Normalise. The drive letter is upper-cased, "." and ".." are already removed from
// comps, and trailingSep is kept only when comps is not empty.
struct Normalised {
  char32_t drive = 0;  // 0: the handheld's root-relative space
  std::vector<CodePoints> comps;
  bool trailingSep = false;
};

// Normalise refuses any path whose normalised Windows form is longer than this many code points.
constexpr size_t kMaxWindowsPath = 259;

// Example: drive C with comps {a, b} gives "C:\a\b". Drive 0 with no comps gives "\".
CodePoints WindowsForm(const Normalised& n) {
  CodePoints s;
  if (n.drive) {
    s += n.drive;
    s += U':';
  }
  if (n.comps.empty()) s += U'\\';
  for (const auto& c : n.comps) {
    s += U'\\';
    s += c;
  }
  return s;
}

// Splits and resolves "." and ".." lexically; ".." stops at the root (or the drive's root).
bool Normalise(const CodePoints& p, MapMode mode, Profile profile, const CurrentDir& cwd, Normalised* out) {
  if (p.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // Any leading pair of separators is refused, which covers "\\server\share", "\\.\" and "//x".
  if (p.size() >= 2 && IsSep(p[0]) && IsSep(p[1])) {  // UNC and device namespaces
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  bool desktop = profile == Profile::Desktop;
  size_t i = 0;
  Normalised n;
  char32_t c0 = p[0];
  if (p.size() >= 2 && p[1] == U':' && ((c0 >= U'A' && c0 <= U'Z') || (c0 >= U'a' && c0 <= U'z'))) {
    n.drive = c0 >= U'a' ? c0 - 32 : c0;
    i = 2;
    // "C:name" is relative to the current directory when it is on that drive.
    if ((i >= p.size() || !IsSep(p[i])) && desktop && cwd.drive == n.drive) n.comps = cwd.comps;
  } else if (IsSep(c0)) {
    // A path starting with a separator takes the current drive on the desktop. On the handheld,
    // drive stays 0, which means root-relative.
    if (desktop) n.drive = cwd.drive;
  } else if (desktop) {
    // A plain relative name continues from the current directory on the desktop. On the handheld
    // it starts at the root, because drive and comps stay empty.
    n.drive = cwd.drive;
    n.comps = cwd.comps;
  }

  // The last non-empty raw component: the only one where a search may hold wildcards.
  size_t lastStart = p.size();
  {
    // Skips trailing separators, then walks back to the previous one. For "C:\a\*.txt\", lastStart
    // ends up at the '*'.
    size_t e = p.size();
    while (e > i && IsSep(p[e - 1])) --e;
    size_t s = e;
    while (s > i && !IsSep(p[s - 1])) --s;
    lastStart = s;
  }

  while (i < p.size()) {
    while (i < p.size() && IsSep(p[i])) ++i;
    if (i >= p.size()) break;
    size_t start = i;
    while (i < p.size() && !IsSep(p[i])) ++i;
    CodePoints comp = p.substr(start, i - start);
    if (comp == U".") continue;
    // ".." at the root is dropped, so "C:\a\..\..\b" normalises to "C:\b".
    if (comp == U"..") {
      if (!n.comps.empty()) n.comps.pop_back();
      continue;
    }
    for (char32_t c : comp) {
      bool wild = c == U'*' || c == U'?';
      // Wildcards are allowed only in Pattern mode and only in the last raw component. In any
      // other position, or in Plain mode, they fail with ERROR_INVALID_NAME below.
      if (wild && mode == MapMode::Pattern && start == lastStart) continue;
      if (c < 0x20 || wild || c == U':' || c == U'"' || c == U'<' || c == U'>' || c == U'|' ||
          !ValidCodePoint(c)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
      }
    }
    // A reserved device name in any component, not only the last, makes the whole path fail.
    if (IsDeviceName(comp)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    n.comps.push_back(std::move(comp));
  }
  n.trailingSep = IsSep(p.back()) && !n.comps.empty();
  // The length is measured after "." and ".." are resolved, so a long raw path can still pass when
  // it collapses to a short one.
  if (WindowsForm(n).size() > kMaxWindowsPath) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  *out = std::move(n);
  return true;
}

// ---- Case resolution -------------------------------------------------------------------------

CodePoints Folded(const CodePoints& s) {
  CodePoints f = s;
  for (auto& c : f) c = FoldCase(c);
  return f;
}

// The on-disk name for comp inside dir: the exact name, else the first case-insensitive match
// in byte order, else comp as spelled (found = false).
std::string ResolveComponent(const std::string& dir, const CodePoints& comp, bool* found) {
  // lstat tries the exact spelling first, so a symbolic link counts as present even if it is
  // dangling. Otherwise the directory is scanned. If it cannot be opened, the spelling is returned
  // with found left false.
  std::string spelled = ToUtf8(comp);
  struct stat st;
  if (lstat((dir + "/" + spelled).c_str(), &st) == 0) {
    *found = true;
    return spelled;
  }
  *found = false;
  DIR* d = opendir(dir.c_str());
  if (!d) return spelled;
  CodePoints want = Folded(comp);
  std::string best;
  while (dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    if (Folded(FromUtf8(e->d_name)) != want) continue;
    // The first match is taken while found is still false. A later match replaces it only if it
    // sorts lower by strcmp, so the result does not depend on readdir order.
    if (!*found || strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
    *found = true;
  }
  closedir(d);
  return *found ? best : spelled;
}

// stat follows symbolic links, so a link to a directory counts as a directory.
bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Resolves every component but (in Pattern mode) the last. names receives the on-disk names.
void Resolve(const std::string& root, const Normalised& n, MapMode mode, MappedPath* out,
             std::vector<std::string>* names) {
  // Desktop paths live under root/<drive letter>. Handheld paths, with drive 0, sit directly under
  // the root.
  std::string dir = root;
  if (n.drive) {
    char d[2] = {static_cast<char>(n.drive), 0};
    dir += "/";
    dir += d;
  }
  // After the first level that is not found, the later levels are not searched, because their
  // directory cannot exist. They keep the spelling they were given.
  bool chainFound = true;
  size_t count = n.comps.size();
  for (size_t k = 0; k + 1 < count; ++k) {
    bool found = false;
    std::string name = chainFound ? ResolveComponent(dir, n.comps[k], &found) : ToUtf8(n.comps[k]);
    chainFound = chainFound && found;
    dir += "/" + name;
    if (names) names->push_back(name);
  }
  out->isRoot = count == 0;
  out->trailingSep = n.trailingSep;
  out->windowsPath = WindowsForm(n);
  // For a root path, linuxPath and parent are both the drive folder itself (or the root on the
  // handheld), and the leaf is empty.
  if (count == 0) {
    out->parent = dir;
    out->linuxPath = dir;
    out->leaf.clear();
    out->leafSpelled.clear();
    out->parentExists = IsDir(dir);
    return;
  }
  out->parent = dir;
  // True only if every level was found on disk and the final folder is a directory.
  out->parentExists = chainFound && IsDir(dir);
  out->leaf = n.comps.back();
  out->leafSpelled = ToUtf8(out->leaf);
  std::string leafName = out->leafSpelled;
  // In Plain mode the leaf is matched without regard to case, but only when the parent exists. In
  // Pattern mode the leaf keeps its spelling, so callers can match it against entries themselves.
  if (mode == MapMode::Plain && out->parentExists) {
    bool found = false;
    leafName = ResolveComponent(dir, out->leaf, &found);
  }
  // The leaf is included as well, so names holds the on-disk spelling of every component, which
  // SetCurrentDirectoryCore stores.
  if (names) names->push_back(leafName);
  out->linuxPath = dir + "/" + leafName;
}

// mkdir -p inside the root, resolving existing levels case-insensitively.
void MakeFolders(const std::string& root, const Normalised& n, std::vector<std::string>* names) {
  std::string dir = root;
  if (n.drive) {
    char d[2] = {static_cast<char>(n.drive), 0};
    dir += "/";
    dir += d;
  }
  // mkdir errors are not checked. A folder that already exists just returns EEXIST.
  mkdir(dir.c_str(), 0777);
  for (const auto& comp : n.comps) {
    bool found = false;
    std::string name = ResolveComponent(dir, comp, &found);
    dir += "/" + name;
    // A level is created only when no case-insensitive match exists, so an existing "Games" is
    // reused for "games".
    if (!found) mkdir(dir.c_str(), 0777);
    names->push_back(name);
  }
}

// Creates each prefix that ends at a '/'. Position 0 is skipped so that an absolute root does not
// try to create "". Example: "/a/b" creates "/a", then "/a/b".
void MakeRootLocked() {
  // mkdir -p of the root itself.
  std::string path;
  const std::string& root = g_config.root;
  for (size_t i = 0; i <= root.size(); ++i) {
    if (i == root.size() || (root[i] == '/' && i > 0)) {
      path = root.substr(0, i);
      mkdir(path.c_str(), 0777);
    }
  }
}

// The desktop start folder: PLAT_CWD (default "C:\"), created if missing.
void EnsureCwdLocked() {
  LoadConfigLocked();
  CurrentDir& cwd = g_config.cwd;
  if (cwd.ready) return;
  // The base against which a relative PLAT_CWD is resolved.
  CurrentDir base;  // "C:\"
  const char* env = getenv("PLAT_CWD");
  Normalised n;
  // If PLAT_CWD is unset, empty or fails to normalise, the start folder is C:\.
  if (!env || !*env || !Normalise(FromUtf8(env), MapMode::Plain, Profile::Desktop, base, &n)) {
    n = Normalised{};
    n.drive = U'C';
  }
  if (!n.drive) n.drive = U'C';
  // MakeFolders creates only the levels below the root, so the root itself has to exist first.
  MakeRootLocked();
  std::vector<std::string> names;
  MakeFolders(g_config.root, n, &names);
  cwd.drive = n.drive;
  cwd.comps.clear();
  // The resolved on-disk names replace the requested spelling.
  for (const auto& s : names) cwd.comps.push_back(FromUtf8(s));
  cwd.ready = true;
}

}  // namespace

// ---- Conversions -----------------------------------------------------------------------------

CodePoints FromWide(const wchar_t* s) {
  // Each wchar_t unit becomes one code point as it is; surrogate pairs are not combined.
  CodePoints out;
  for (; *s; ++s) out += static_cast<char32_t>(static_cast<uint32_t>(*s));
  return out;
}

CodePoints FromCp1252(const char* s) {
  CodePoints out;
  for (; *s; ++s) {
    auto b = static_cast<unsigned char>(*s);
    // Bytes 0x80 to 0x9F are looked up in the table. Every other byte keeps its own value.
    out += (b >= 0x80 && b < 0xA0) ? static_cast<char32_t>(kCp1252High[b - 0x80]) : static_cast<char32_t>(b);
  }
  return out;
}

CodePoints FromUtf8(const std::string& s) {
  CodePoints out;
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length. For example, 0xC3 has (b >> 5) == 6, so it starts a
    // two-byte sequence. Continuation bytes or stray lead bytes give a length of 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      auto t = static_cast<unsigned char>(s[i + k]);
      if ((t >> 6) != 2) ok = false;
      c = (c << 6) | (t & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms are rejected: C0 80 decodes to 0, which is below kMin[2] = 0x80. Surrogates
    // and values above 0x10FFFF are rejected as well.
    if (ok && (c < kMin[len] || !ValidCodePoint(c))) ok = false;
    if (!ok) {
      // An invalid byte becomes one code point with the byte's own value, and decoding resumes at
      // the next byte, so decoding never fails.
      out += static_cast<char32_t>(b);
      ++i;
    } else {
      out += c;
      i += len;
    }
  }
  return out;
}

// Each code point is encoded in 1 to 4 bytes by range, without checking it. For example, U+20AC
// becomes E2 82 AC.
std::string ToUtf8(const CodePoints& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

char ToCp1252(char32_t c) {
  // Values below 0x80 and from 0xA0 to 0xFF map to the same byte. Other values are found by
  // reverse lookup in the table, and anything not there becomes '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  // Folds only ASCII A to Z and Latin-1 0xC0 to 0xDE, skipping 0xD7. All other letters keep their
  // case, so they match only exactly.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

bool WildcardMatch(const CodePoints& p, const CodePoints& s, bool dosDotStar) {
  // star is the position of the last '*' seen, and mark is where in s that star began matching. On
  // a mismatch the star takes one more character and matching restarts just after it. Example:
  // "a*c" against "abbc" backtracks twice and then matches.
  size_t pi = 0, si = 0, star = CodePoints::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      mark = si;
    } else if (pi < p.size() && (p[pi] == U'?' || FoldCase(p[pi]) == FoldCase(s[si]))) {
      ++pi;
      ++si;
    } else if (star != CodePoints::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  // In DOS mode, a pattern remainder of '.' followed by at least one '*' also matches once s is
  // used up. So "*.*" matches "README", but "x." does not match "x".
  if (dosDotStar && pi < p.size() && p[pi] == U'.') {
    size_t q = pi + 1;
    while (q < p.size() && p[q] == U'*') ++q;
    if (q == p.size() && q > pi + 1) return true;
  }
  return pi == p.size();
}

// ---- Mapping ---------------------------------------------------------------------------------

int ParseCommName(const char* name) {
  if (!name) return 0;
  const char* p = name;
  bool device = false;
  if (p[0] == '\\' && p[1] == '\\' && p[2] == '.' && p[3] == '\\') {
    p += 4;
    device = true;
  }
  // OR-ing with 0x20 lower-cases ASCII letters. Short-circuit evaluation stops at the first
  // mismatch, so no byte after a terminator is read.
  if ((p[0] | 0x20) != 'c' || (p[1] | 0x20) != 'o' || (p[2] | 0x20) != 'm') return 0;
  p += 3;
  if (*p < '1' || *p > '9') return 0;
  int n = 0;
  while (*p >= '0' && *p <= '9' && n <= 255) n = n * 10 + (*p++ - '0');
  if (n > 255) return 0;
  // A trailing colon is accepted only without the "\\.\" prefix. Any other trailing character
  // gives 0.
  if (*p == ':' && !device) ++p;
  return *p ? 0 : n;
}

bool MapPath(const CodePoints& winPath, MapMode mode, MappedPath* out) {
  // Any name ParseCommName accepts is refused here with ERROR_PATH_NOT_FOUND.
  if (ParseCommName(ToUtf8(winPath).c_str())) {  // ports are no files
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  Profile profile = CurrentProfile();
  std::string root;
  CurrentDir cwd;
  {
    std::lock_guard<std::mutex> lock(g_configMutex);
    LoadConfigLocked();
    if (profile == Profile::Desktop) {
      EnsureCwdLocked();
      cwd = g_config.cwd;
    }
    root = g_config.root;
  }
  Normalised n;
  if (!Normalise(winPath, mode, profile, cwd, &n)) return false;
  *out = MappedPath{};
  Resolve(root, n, mode, out, nullptr);
  return true;
}

// Marking the configuration loaded keeps LoadConfigLocked from reading the environment. The fresh
// Config also resets cwd, so the desktop start folder is built again under the new root.
void SetRootOverride(const std::string& root, const std::string& devDir) {
  std::lock_guard<std::mutex> lock(g_configMutex);
  g_config = Config{};
  g_config.loaded = true;
  g_config.root = root;
  g_config.devDir = devDir;
}

// With loaded false again, the next access reads the environment.
void ClearRootOverride() {
  std::lock_guard<std::mutex> lock(g_configMutex);
  g_config = Config{};
}

void CreateRootFolders(Profile profile) {
  std::lock_guard<std::mutex> lock(g_configMutex);
  LoadConfigLocked();
  MakeRootLocked();
  // The handheld gets Storage and C_DRIVE under the root. The desktop gets the C drive folder and
  // its start folder.
  if (profile == Profile::Handheld) {
    mkdir((g_config.root + "/Storage").c_str(), 0777);
    mkdir((g_config.root + "/C_DRIVE").c_str(), 0777);
  } else {
    mkdir((g_config.root + "/C").c_str(), 0777);
    EnsureCwdLocked();
  }
}

}  // namespace plat::detail

namespace plat {

const char* DriveRoot() {
  std::lock_guard<std::mutex> lock(detail::g_configMutex);
  detail::LoadConfigLocked();
  // Returns a pointer into the stored configuration string, not a copy.
  return detail::g_config.root.c_str();
}

const char* DeviceDir() {
  std::lock_guard<std::mutex> lock(detail::g_configMutex);
  detail::LoadConfigLocked();
  return detail::g_config.devDir.c_str();
}

bool HostPath(const wchar_t* path, char* out, size_t size) {
  // Nothing is written when size is 0. Otherwise out is emptied first, so every later failure
  // leaves an empty string.
  if (size == 0) return false;
  out[0] = 0;
  detail::MappedPath m;
  if (path == nullptr || !detail::MapPath(detail::FromWide(path), detail::MapMode::Plain, &m)) return false;
  // The terminator needs room too: a 10-byte path needs size of at least 11.
  if (m.linuxPath.size() >= size) return false;
  std::memcpy(out, m.linuxPath.c_str(), m.linuxPath.size() + 1);
  return true;
}

}  // namespace plat

// ---- Current directory -----------------------------------------------------------------------

namespace {

using plat::detail::CodePoints;

// The Windows form of the current directory ("\" on the handheld).
CodePoints CurrentDirectoryForm() {
  // The handheld always reports "\". On the desktop, drive C with comps {Games} gives "C:\Games".
  if (plat::detail::CurrentProfile() != plat::Profile::Desktop) return U"\\";
  std::lock_guard<std::mutex> lock(plat::detail::g_configMutex);
  plat::detail::EnsureCwdLocked();
  plat::detail::Normalised n;
  n.drive = plat::detail::g_config.cwd.drive;
  n.comps = plat::detail::g_config.cwd.comps;
  return plat::detail::WindowsForm(n);
}

bool SetCurrentDirectoryCore(const CodePoints& path) {
  using namespace plat::detail;
  if (CurrentProfile() != plat::Profile::Desktop) {
    // The handheld has no current directory: relative paths stay root-relative.
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard<std::mutex> lock(g_configMutex);
  EnsureCwdLocked();
  Normalised n;
  // Relative paths are resolved against the current directory held in g_config.
  if (!Normalise(path, MapMode::Plain, plat::Profile::Desktop, g_config.cwd, &n)) return false;
  MappedPath m;
  std::vector<std::string> names;
  Resolve(g_config.root, n, MapMode::Plain, &m, &names);
  // If any level is missing, linuxPath uses the given spelling and does not exist, so the call
  // fails here and cwd stays unchanged.
  if (!IsDir(m.linuxPath)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  g_config.cwd.drive = n.drive;
  g_config.cwd.comps.clear();
  for (const auto& s : names) g_config.cwd.comps.push_back(FromUtf8(s));
  return true;
}

}  // namespace

DWORD GetCurrentDirectoryW(DWORD n, LPWSTR buf) {
  CodePoints s = CurrentDirectoryForm();
  // If buf is null or too small, the return value is the size needed including the terminator. On
  // success it is the length without it. Example: for "C:\", n = 3 returns 4, and n = 4 writes the
  // string and returns 3.
  if (!buf || n < s.size() + 1) return static_cast<DWORD>(s.size() + 1);
  for (size_t i = 0; i < s.size(); ++i) buf[i] = static_cast<wchar_t>(s[i]);
  buf[s.size()] = 0;
  return static_cast<DWORD>(s.size());
}

DWORD GetCurrentDirectoryA(DWORD n, LPSTR buf) {
  CodePoints s = CurrentDirectoryForm();
  if (!buf || n < s.size() + 1) return static_cast<DWORD>(s.size() + 1);
  // Characters that have no CP1252 byte come out as '?'.
  for (size_t i = 0; i < s.size(); ++i) buf[i] = plat::detail::ToCp1252(s[i]);
  buf[s.size()] = 0;
  return static_cast<DWORD>(s.size());
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return SetCurrentDirectoryCore(plat::detail::FromWide(path)) ? TRUE : FALSE;
}

// The argument is decoded as CP1252 before going through the same core as the wide version.
BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return SetCurrentDirectoryCore(plat::detail::FromCp1252(path)) ? TRUE : FALSE;
}
