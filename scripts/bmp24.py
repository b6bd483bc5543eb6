"""24-bit BMP files for the image scripts of the deliverables' designs and
resources (run by hand; their BMPs are kept beside them)."""
import struct


def write_bmp(path, width, height, pixel):
    """Writes a width x height image whose pixel(x, y) gives (r, g, b),
    y counting from the top."""
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)
