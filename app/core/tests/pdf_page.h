// A one-page PDF written out for the road's tests and its benchmark: the
// page's size in points, its content stream and its resources dictionary.
#ifndef ROAD_PDF_PAGE_H
#define ROAD_PDF_PAGE_H

#include <stdio.h>

#include <string>
#include <vector>

// Assembles the PDF text object by object, noting the byte offset at which each one starts, then
// builds the cross-reference table and the trailer from those offsets.
inline std::string OnePagePdf(int width, int height, const std::string &content,
                              const std::string &resources = "<< >>", const std::string &extraObject = "") {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
          "] /Contents 4 0 R /Resources " + resources + " >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  // Being the fifth, it is reached from resources as 5 0 R.
  if (!extraObject.empty()) objects.push_back(extraObject);   // object 5
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended: the header is 9 bytes long, so object 1 starts at
    // offset 9.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    // A table entry must be exactly 20 bytes, line end included, because readers find it by
    // position.
    snprintf(line, sizeof line, "%010u 00000 n \n", (unsigned)o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

#endif
