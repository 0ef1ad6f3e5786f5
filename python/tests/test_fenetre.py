"""simuler_fenetre from Python: windows of a seeded simulation are the blocks of the
whole field, and windows computed apart assemble into it byte for byte."""
import numpy as np

import cascade

SIMULATION = (1.5, 1, 0.05, 0.03, 1, [0, 0.1, 3], 6, 1,
              [[0, -0.4], [0.4, 0], [0, 0.4], [-0.4, 0], [0.01, -0.39]])


def test_fenetres_assemblees_egalent_le_champ_entier():
    Qr, T, Z = cascade.simuler_cascade(*SIMULATION, graine=2718)
    ny, nx = Qr.shape
    assemble = np.empty_like(Qr)
    # Tiles of 13 columns and 8 rows, the last ones narrower: 1-based corners.
    for c in range(1, nx + 1, 13):
        for l in range(1, ny + 1, 8):
            nc, nl = min(13, nx - c + 1), min(8, ny - l + 1)
            Q, Tf, Zf = cascade.simuler_fenetre([c, l, nc, nl], 2718, *SIMULATION)
            assert Q.shape == (nl, nc) and Tf.shape[0] == 6 and Zf.shape == Z.shape
            assemble[l - 1:l - 1 + nl, c - 1:c - 1 + nc] = Q
    assert assemble.tobytes() == Qr.tobytes()
    Q, Tf, Zf = cascade.simuler_fenetre([1, 1, nx, ny], 2718, *SIMULATION)
    assert Tf.tobytes() == T.tobytes() and Zf.tobytes() == Z.tobytes()


def test_fonction_par_mots_cles_memes_octets():
    # The keyword form gives the positional call's bytes, its rows those of the window's
    # own nodes (slices of the whole rows).
    x_max, y_max, r_min, dx, type_loi, parametres, motif, angle, forme = SIMULATION
    w = cascade.fenetre([7, 4, 9, 5], x_max=x_max, y_max=y_max, r_min=r_min, dx=dx,
                        type_loi=type_loi, parametres_loi=parametres, motif=motif, angle=angle,
                        forme=forme, graine=31)
    brut = cascade.simuler_fenetre([7, 4, 9, 5], 31, *SIMULATION, nargout=5)
    assert [np.asarray(a).tobytes() for a in w[:3]] == [a.tobytes() for a in brut[:3]]
    s = cascade.simuler(*SIMULATION, graine=31)
    assert w.x.shape == (9,) and w.x.tobytes() == s.x[6:15].tobytes()
    assert w.y.shape == (5,) and w.y.tobytes() == s.y[3:8].tobytes()
