// Allocations Qt and the libraries under it make once per process and keep
// until exit (font configuration, the platform plugin's loader). They are
// not leaks of the program; everything of ours is still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:QLibraryPrivate::load\n"
         "leak:libdbus-1.so\n";
}
