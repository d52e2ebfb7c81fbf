// The library's classes each live in their own source file beside this one.
