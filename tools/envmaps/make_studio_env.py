#!/usr/bin/env python3
"""Writes the studio environment of the 3D viewers.

studio_ibl.hdr  an equirectangular radiance image of a soft studio (overhead light, a warm
                key box above front-left, a cool rim behind, a dim floor); the Qt baker
                turns it into the pre-filtered cube map assets/env/studio_ibl.ktx:
                  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a balsam -o assets/env studio_ibl.hdr
studio_sky.ktx  the sky behind the model on the dark background: a KTX 1 cube map, RGBA8,
                one level, a dark graphite gradient with a faint glow overhead.
Usage: make_studio_env.py <out dir> [hdr width]
"""
import math
import struct
import sys


def studio(d):
    x, y, z = d
    v = 0.25 + 0.55 * max(y, 0.0) ** 0.8
    c = [v * 1.0, v * 0.98, v * 0.95]

    def lobe(dx, dy, dz, power, col):
        n = math.sqrt(dx * dx + dy * dy + dz * dz)
        dot = (x * dx + y * dy + z * dz) / n
        if dot > 0:
            f = dot ** power
            for i in range(3):
                c[i] += f * col[i]

    lobe(-0.5, 0.8, 0.7, 24, [6.0, 5.6, 5.0])
    lobe(0.6, 0.3, -0.8, 16, [1.6, 1.8, 2.2])
    lobe(0.8, 0.4, 0.6, 30, [2.0, 2.0, 2.0])
    if y < 0:
        f = 0.35 + 0.65 * math.exp(8 * y)
        c = [ci * f for ci in c]
    return c


def rgbe(c):
    m = max(c)
    if m < 1e-32:
        return bytes([0, 0, 0, 0])
    e = math.frexp(m)[1]
    s = 256.0 / (2.0 ** e)
    return bytes([min(255, int(c[0] * s)), min(255, int(c[1] * s)), min(255, int(c[2] * s)), e + 128])


def write_hdr(path, w):
    h = w // 2
    out = bytearray(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (h, w))
    for j in range(h):
        th = math.pi * (j + 0.5) / h
        for i in range(w):
            ph = 2 * math.pi * (i + 0.5) / w
            d = (math.sin(th) * math.sin(ph), math.cos(th), -math.sin(th) * math.cos(ph))
            out += rgbe(studio(d))
    with open(path, "wb") as f:
        f.write(out)


def sky(d):
    x, y, z = d
    n = math.sqrt(x * x + y * y + z * z)
    y /= n
    base = 0.0028 + 0.0045 * (0.5 + 0.5 * y)
    glow = 0.012 * max(y, 0.0) ** 3
    g = base + glow
    to8 = lambda v: max(0, min(255, int(round((v ** (1 / 2.2)) * 255))))
    return bytes([to8(g * 0.95), to8(g * 0.98), to8(g * 1.06), 255])


def write_sky_ktx(path, size):
    # KTX 1: identifier, endianness, GL_UNSIGNED_BYTE, size 1, GL_RGBA, GL_RGBA8, GL_RGBA,
    # width, height, depth 0, array 0, 6 faces, 1 level, no key-value data.
    ident = bytes([0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A])
    head = struct.pack("<13I", 0x04030201, 0x1401, 1, 0x1908, 0x8058, 0x1908, size, size, 0, 0, 6, 1, 0)
    faces = []
    for face in range(6):  # +X, -X, +Y, -Y, +Z, -Z
        data = bytearray()
        for j in range(size):
            for i in range(size):
                a = 2 * (i + 0.5) / size - 1
                b = 2 * (j + 0.5) / size - 1
                d = [((1, -b, -a)), ((-1, -b, a)), ((a, 1, b)), ((a, -1, -b)), ((a, -b, 1)), ((-a, -b, -1))][face]
                data += sky(d)
        faces.append(bytes(data))
    with open(path, "wb") as f:
        f.write(ident + head)
        f.write(struct.pack("<I", len(faces[0])))
        for data in faces:
            f.write(data)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    w = int(sys.argv[2]) if len(sys.argv) > 2 else 128
    write_hdr(out + "/studio_ibl.hdr", w)
    write_sky_ktx(out + "/studio_sky.ktx", 64)
