// The PNG and JPEG makers of the document tests, shared rather than copied.
#include "document/image_fixture.cpp"
