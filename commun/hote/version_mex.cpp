// The version entry that every plug-in module exports beside mexFunction.
extern "C" const char* mexVersion(void) { return "MATLAB R14 native"; }
