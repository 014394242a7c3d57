// A shared library that is only read: its version blob is what the tests look at.
extern "C" int version_blob_library_probe() { return 1; }
