# Makes the sample pack's bitmap tests/app/sample-pack/bitmaps/dot.png (a soft yellow dot, 24x24) with the standard library only.
# Usage: python3 tools/make-bitmaps.py tests/app/sample-pack/bitmaps/dot.png
import struct, zlib, math, sys
W = H = 24
rows = []
for y in range(H):
    row = bytearray([0])
    for x in range(W):
        d = math.hypot(x + 0.5 - 12, y + 0.5 - 12)
        a = max(0.0, min(1.0, 11 - d))
        row += bytes([255, 200, 40, int(a * 255)])
    rows.append(bytes(row))
raw = b''.join(rows)
def chunk(t, d):
    c = t + d
    return struct.pack('>I', len(d)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
open(sys.argv[1], 'wb').write(png)
