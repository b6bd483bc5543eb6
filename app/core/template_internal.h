// What the template sources share.
#ifndef TEMPLATE_INTERNAL_H
#define TEMPLATE_INTERNAL_H

bool TemplateFolderExists(const char *path);
// Letters, digits and "_", 1 to 31 bytes: the only IDs that become folders.
bool TemplateIdIsPlain(const char *id);

#endif
