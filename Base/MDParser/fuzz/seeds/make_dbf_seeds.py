#!/usr/bin/env python3
"""Writes the seeds of QV_MDParser_fuzz_dbf into dbf/: whole SHOW2003 (265-byte) and SJSHQ
(352-byte) tables behind the target's one-byte table choice (even: SHOW2003, odd: SJSHQ), so
the fuzzer starts past the record-length check. Run from this folder."""
import os


def put_left(r, at, text):
    r[at:at + len(text)] = text.encode()


def put_right(r, at, width, text):
    r[at + width - len(text):at + width] = text.encode()


def record(size, code, cells):
    r = bytearray(b' ' * size)
    put_left(r, 1, code)
    for at, width, text in cells:
        put_right(r, at, width, text)
    return bytes(r)


def show2003_header(hhmmss, date):
    r = bytearray(b' ' * 265)
    put_left(r, 1, '000000')
    put_left(r, 7, hhmmss)
    put_left(r, 43, date)
    return bytes(r)


def show2003(code, volume, last):
    return record(265, code, [(15, 8, '10.00'), (23, 8, '10.01'), (31, 12, '1000000'), (43, 8, '10.30'),
                              (51, 8, '9.90'), (59, 8, last), (67, 8, '10.09'), (75, 8, '10.11'), (83, 10, volume),
                              (101, 10, '100'), (111, 8, '10.08'), (119, 10, '200'), (147, 10, '300'),
                              (211, 8, '10.05'), (219, 10, '4000000000'), (247, 8, '10.15'), (255, 10, '500')])


def sjshq_header(date, factor, time):
    r = bytearray(b' ' * 352)
    put_left(r, 1, '000000')
    put_left(r, 7, date)
    put_right(r, 15, 9, factor)
    put_right(r, 71, 9, time)
    return bytes(r)


def sjshq(code, volume):
    cells = [(15, 9, '10.00'), (24, 9, '10.10'), (33, 9, '10.20'), (42, 12, volume), (54, 17, '30000000.50'),
             (80, 9, '10.50'), (89, 9, '9.80'), (130, 12, '77')]
    for k in range(5):
        cells += [(142 + 21 * k, 9, '%d.0' % (1025 - k)), (151 + 21 * k, 12, str(5 - k)),
                  (247 + 21 * k, 9, '%d.0' % (1019 - k)), (256 + 21 * k, 12, str(10 + k))]
    return record(352, code, cells)


seeds = {
    'show2003-one': b'\0' + show2003_header('093015', '20240105') + show2003('600000', '5000000', '10.10'),
    'show2003-auction': b'\0' + show2003_header('092700', '20240105') + show2003('600000', '700', '10.10')
    + show2003('000001', '0', '3000') + show2003('510050', '123456789012', '2.501'),
    'sjshq-one': b'\1' + sjshq_header('20240105', '1', '100000') + sjshq('000001', '3000000000'),
    'sjshq-scaled': b'\1' + sjshq_header('20240105', '0.1', '92500') + sjshq('000002', '0') + sjshq('399001', '5'),
}
os.makedirs('dbf', exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join('dbf', name), 'wb') as f:
        f.write(data)
