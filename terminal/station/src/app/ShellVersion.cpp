// Placeholder translation unit so that the shell library has a source before its parts land.
namespace station { int shellLibraryLinked() { return 1; } }
