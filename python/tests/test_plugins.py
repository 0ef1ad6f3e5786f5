"""The Python face of the plug-ins: conversions, results, errors, warnings, printed
text, seeds, state across calls, help texts and version."""
import gc
import os
import re
import threading
import time
import warnings
from pathlib import Path

import numpy as np
import pytest

import cascade
from cascade import _hote

SIMULATION = (1, 1, 0.05, 1 / 32, 1, [0, 0.1, 1], 2, 0)
# Law 2 draws no Gaussian value, so nothing carries over between its calls.
SEMEE = (1, 1, 0.05, 1 / 32, 2, [1, 0, 1], 2, 0)


@pytest.mark.parametrize("valeur, type_attendu, forme", [
    (2.5, np.float64, (1, 1)),
    (True, np.float64, (1, 1)),
    (np.int64(7), np.float64, (1, 1)),
    ([1, 2, 3], np.float64, (1, 3)),
    (np.arange(4, dtype=np.int16), np.float64, (1, 4)),
    (np.ones((2, 3), np.float32), np.float64, (2, 3)),
    ([], np.float64, (0, 0)),
    (np.zeros((5, 0), np.int32), np.int32, (5, 0)),
    (np.array([[1, 2], [3, 4]], np.uint8), np.uint8, (2, 2)),
    (np.array([1 + 2j], np.complex64), np.complex128, (1, 1)),
    (np.zeros((2, 3, 4)), np.float64, (2, 3, 4)),          # a stack, as Octave passes it
    (np.zeros((2, 3, 4, 2)), np.float64, (2, 3, 8)),
    (np.zeros((2, 3, 4), np.complex128), np.complex128, (2, 12)),
])
def test_entrees_converties_comme_octave_les_passe(valeur, type_attendu, forme):
    a = cascade.vers_tableau(valeur)
    assert a.dtype == type_attendu and a.shape == forme and a.flags.f_contiguous
    np.testing.assert_array_equal(a.ravel("F"), np.asarray(valeur).astype(type_attendu).ravel("F"))


def test_entree_non_numerique_refusee():
    with pytest.raises(TypeError):
        cascade.tracer_spline("abc", 2)


def test_colonnes_lues_dans_l_ordre_des_colonnes():
    # A row-major array is passed column by column: the outline's columns are x and y.
    contour = np.array([[1, 0], [0, 1], [-1, 0], [0, -1], [1, 0]], dtype=float)
    C = cascade.tracer_spline(np.ascontiguousarray(contour), 1)
    assert C.shape == (5, 2) and C.flags.f_contiguous
    np.testing.assert_array_equal(C[:4], contour[:4])
    np.testing.assert_array_equal(C[4], contour[0])


def test_classes_et_formes_des_resultats(dossier_courant):
    Qr, T, Z, x, y = cascade.simuler_cascade(1, 0.5, 0.1, 0.25, 3, [0.5, 0, 1], 1, 0, nargout=5, graine=1)
    assert Qr.shape == (3, 5) and T.shape[0] == 6 and Z.shape[0] == 1
    np.testing.assert_array_equal(x, [[0, 0.25, 0.5, 0.75, 1]])
    G = cascade.convertir_image([[2, 4, 3]])
    assert G.dtype == np.uint8 and G.tolist() == [[0, 255, 127]]
    pile = cascade.pile_etats(np.zeros((5, 0), np.int32), Qr, T, 1, 2, 3, 4, 5, 6, Z)
    assert pile.dtype == np.int32 and pile.shape == (5, 1)
    sortie = cascade.pile_etats(pile)
    assert len(sortie) == 10 and sortie[0].shape == (5, 0)
    np.testing.assert_array_equal(sortie[1], Qr)
    assert sortie[2].tobytes() == T.tobytes() and sortie[9].tobytes() == Z.tobytes()
    assert (dossier_courant / "pile.dat").stat().st_size == 0


@pytest.mark.parametrize("appel, message", [
    (lambda: cascade.simuler_cascade(1), "simuler_cascade: Il faut huit ou neuf arguments en entree !"),
    (lambda: cascade.simuler_cascade(*SIMULATION, nargout=4),
     "simuler_cascade: Il faut trois ou cinq arguments en sortie !"),
    (lambda: cascade.simuler_cascade(1 + 1j, *SIMULATION[1:]),
     "simuler_cascade: x_max doit etre un scalaire strictement positif !"),
    (lambda: cascade.zoomer_cascade([0, 0, 1, 1], 0.1, 0.2, 1, np.zeros((6, 0)), [0]),
     "zoomer_cascade: r_min_prec doit etre strictement inferieur a 1 !"),
    (lambda: cascade.composer_zones(1, 2), "composer_zones: Il faut trois ou quatre entrees !"),
    (lambda: cascade.pile_etats(1, 2), "pile_etats: Mauvais nombre d'arguments !"),
    (lambda: cascade.convertir_image(1, 2), "convertir_image: Mauvais nombre d'arguments"),
    (lambda: cascade.masquer_image([[0, 0], [1, 1]], np.ones((2, 2))),
     "masquer_image: La matrice des points de la forme est invalide !"),
    (lambda: cascade.tracer_spline([[0, 0], [1, 1], [0, 1]], 2, nargout=2),
     "tracer_spline: Il faut au maximum une sortie !"),
])
def test_refus_leves_avec_le_texte_d_octave_sans_fuite(appel, message):
    vivants = _hote.tableaux_vivants()
    with pytest.raises(cascade.CascadeError) as e:
        appel()
    assert str(e.value) == message and isinstance(e.value, ValueError)
    assert e.value.plugin == message.split(":")[0]
    assert _hote.tableaux_vivants() == vivants


def test_avertissement_puis_refus():
    with pytest.warns(cascade.CascadeWarning, match="^simuler_cascade: La convergence n'est pas guarantie !$"):
        with pytest.raises(cascade.CascadeError, match="type de motif inconnu"):
            cascade.simuler_cascade(1, 1, 0.1, 0.1, 2, [4, 0, 1], 9, 0)


def test_avertissement_seul_le_calcul_continue():
    with warnings.catch_warnings(record=True) as vus:
        warnings.simplefilter("always")
        Qr, T, Z = cascade.simuler_cascade(0.5, 0.5, 0.1, 1 / 16, 2, [4, 0, 1], 3, 0, graine=5)
    assert [str(w.message) for w in vus] == ["simuler_cascade: La convergence n'est pas guarantie !"]
    assert vus[0].category is cascade.CascadeWarning and Qr.shape == (9, 9)
    assert vus[0].message.identifiant == "cascade:convergence"


def test_identifiants_des_erreurs():
    for nom in cascade.NOMS:
        with pytest.raises(cascade.CascadeError) as refus:
            getattr(cascade, nom)(nargout=1)
        assert refus.value.identifiant == f"cascade:{nom}"


def test_ligne_du_zoom_sur_la_sortie_standard(capsys):
    _, T, Z = cascade.simuler_cascade(*SIMULATION, graine=3)
    _, T2, _ = cascade.zoomer_cascade([0.25, 0.25, 0.5, 0.5], 1 / 64, 0.02, 0.05, T, Z, graine=4)
    texte = capsys.readouterr().out
    nouveaux = int(re.fullmatch(r"nombre de points tires : (\d+)\n", texte).group(1))
    assert 0 < nouveaux <= T2.shape[1]


def test_graine_reproduit_et_distingue():
    a = cascade.simuler_cascade(*SEMEE, graine=42)
    b = cascade.simuler_cascade(*SEMEE, graine=42)
    c = cascade.simuler_cascade(*SEMEE, graine=43)
    assert a[1].tobytes() == b[1].tobytes() and a[0].tobytes() == b[0].tobytes()
    assert a[1].tobytes() != c[1].tobytes()


@pytest.mark.parametrize("avant", [None, "17"])
def test_graine_posee_le_temps_de_l_appel(avant, monkeypatch):
    if avant is None:
        monkeypatch.delenv("CASCADE_GRAINE", raising=False)
    else:
        monkeypatch.setenv("CASCADE_GRAINE", avant)
    with pytest.raises(cascade.CascadeError,
                       match="^simuler_cascade: graine doit etre None ou un entier de 0 a 4294967295"):
        cascade.simuler_cascade(*SIMULATION, graine=2 ** 32)
    assert os.environ.get("CASCADE_GRAINE") == avant
    # Refused by the plug-in itself, the seed set for the call.
    with pytest.raises(cascade.CascadeError, match="^simuler_cascade: "):
        cascade.simuler_cascade(*SIMULATION[:2], -1, *SIMULATION[3:], graine=9)
    assert os.environ.get("CASCADE_GRAINE") == avant
    cascade.simuler_cascade(*SIMULATION, graine=9)
    assert os.environ.get("CASCADE_GRAINE") == avant


def test_graine_none_laisse_l_environnement(monkeypatch):
    monkeypatch.setenv("CASCADE_GRAINE", "42")
    a = cascade.simuler_cascade(*SEMEE)
    b = cascade.simuler_cascade(*SEMEE, graine=42)
    assert a[1].tobytes() == b[1].tobytes()


def test_un_module_par_plugin_son_etat_garde_entre_appels(monkeypatch):
    # A clock-seeded law 1 call starts with the Gaussian value that the previous call
    # left (133 pulses, an odd count, for the seed 2024): its multipliers are those of
    # the call seeded with the same second, one place later.
    monkeypatch.delenv("CASCADE_GRAINE", raising=False)
    loi_1 = (1.5, 1, 0.1, 0.05, 1, [0, 0.1, 1], 2, 0)
    cascade.simuler_cascade(*SEMEE, graine=1)
    avant = _hote.chargements()["simuler_cascade"]
    for _ in range(5):
        # Away from a second's edge: the plug-ins' clock may tick a little after ours.
        time.sleep((1.15 - time.time() % 1) % 1)
        cascade.simuler_cascade(*loi_1, graine=2024)
        seconde = int(time.time())
        horloge = cascade.simuler_cascade(*loi_1)[1]
        if int(time.time()) == seconde:
            break
    else:
        pytest.fail("no clock-seeded call stayed within one second")
    semee = cascade.simuler_cascade(*loi_1, graine=seconde)[1]
    assert horloge.shape == semee.shape and horloge.shape[1] > 1
    autres_lignes = [0, 1, 2, 4, 5]
    assert horloge[autres_lignes].tobytes() == semee[autres_lignes].tobytes()
    assert horloge[3, 1:].tobytes() == semee[3, :-1].tobytes()
    assert horloge[3, 0] != semee[3, 0]
    assert _hote.chargements()["simuler_cascade"] == avant


@pytest.mark.filterwarnings("ignore:simuler_cascade. CASCADE_THREADS")
def test_appels_simultanes_sur_plusieurs_fils(monkeypatch):
    # The host releases the GIL during a call. Calls of different plug-ins run at once,
    # each with its own results, warnings and error (each call has its own host side);
    # seeded calls of one plug-in overlap clock-seeded ones and keep their seeds; nothing
    # leaks. An ignored thread count makes every accepted call warn as it starts.
    monkeypatch.setenv("CASCADE_THREADS", "beaucoup")
    def hote(nom, *entrees, nargout=1, resultats=True):
        # The glue's own answer (warnings as a list), as a call makes it.
        def appel():
            r = _hote.appeler(nom, nargout, [cascade.vers_tableau(e) for e in entrees])
            return r[:5] + ((octets(r[5]),) if resultats else ())
        return appel

    def octets(resultats):
        return [np.asarray(r).tobytes() for r in
                (resultats if isinstance(resultats, (tuple, list)) else (resultats,))]
    contour = [[1, 0], [0, 1], [-1, 0], [0, -1], [1, 0]]
    appels = {
        "avertit puis refuse": hote("simuler_cascade", 1, 1, 0.1, 0.1, 2, [4, 0, 1], 9, 0,
                                    nargout=3),
        # Clock-seeded: its warning and empty text only.
        "avertit puis calcule": hote("simuler_cascade", 1, 1, 0.01, 1 / 256, 2, [4, 0, 1], 3,
                                     0, nargout=3, resultats=False),
        "refuse": hote("composer_zones", 1, 2),
        "spline": hote("tracer_spline", contour, 40),
        "image": hote("convertir_image", np.arange(1e6).reshape(1000, 1000)),
        "analyse": hote("analyser_champ", np.arange(1.0, 1 + 257 * 257).reshape(257, 257), 0.1,
                        nargout=11),
        "graine 11": lambda: octets(cascade.simuler_cascade(*SIMULATION, graine=11)),
        "graine 12": lambda: octets(cascade.simuler_cascade(*SIMULATION, graine=12)),
    }
    attendus = {nom: appel() for nom, appel in appels.items()}
    assert attendus["avertit puis refuse"][3] and attendus["refuse"][0]
    assert attendus["image"][3] and attendus["analyse"][3]
    assert attendus["graine 11"] != attendus["graine 12"]
    gc.collect()  # earlier tests' results held in reference cycles
    vivants = _hote.tableaux_vivants()
    vus, erreurs = {}, []

    def fil(nom):
        try:
            vus[nom] = [appels[nom]() for _ in range(25)]
        except Exception as e:  # reported below
            erreurs.append(e)
    fils = [threading.Thread(target=fil, args=(nom,)) for nom in appels]
    for f in fils:
        f.start()
    for f in fils:
        f.join()
    assert not erreurs
    for nom, attendu in attendus.items():
        assert all(v == attendu for v in vus[nom]), nom
    gc.collect()
    assert _hote.tableaux_vivants() == vivants


def test_aides_et_version():
    assert cascade.simuler_cascade.__doc__.startswith(
        "SIMULER_CASCADE  Simulate a compound Poisson cascade field")
    for nom in cascade._plugins.NOMS:
        doc = getattr(cascade, nom).__doc__
        assert doc.startswith(nom.upper()) and "nargout" in doc and "graine" in doc
    racine = Path(__file__).parents[2]
    assert cascade.__version__ == (racine / "VERSION").read_text().strip()
    assert _hote.version_module("tracer_spline") == "MATLAB R14 native"
