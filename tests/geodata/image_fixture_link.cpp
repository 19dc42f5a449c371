// The JPEG and PNG makers of the document tests, built into this program too.
#include "document/image_fixture.cpp"
