"""The Python interface beside the positional functions: signatures, keyword calls that
give the positional calls' bytes, docstrings and their examples, the object layer and
its xarray view over the plug-ins' own buffers."""
import doctest
import inspect
import re
from pathlib import Path

import numpy as np
import pytest

import cascade
from cascade import _hote, _plugins, fonctions, simulation

SIMULATION = dict(x_max=1, y_max=1, r_min=0.05, dx=1 / 32, type_loi=1, parametres_loi=[0, 0.1, 1],
                  motif=2, angle=0)
CADRE = dict(cadre=[0.25, 0.25, 0.5, 0.5], dx=1 / 64, r_min=0.02)
CARRE = [[0.2, 0.2], [0.8, 0.2], [0.8, 0.8], [0.2, 0.8], [0.2, 0.2]]
TRIANGLE = [[0.3, 0.3], [0.7, 0.3], [0.5, 0.7], [0.3, 0.3]]
LOSANGE = [[1, 0], [0, 1], [-1, 0], [0, -1], [1, 0]]
IMAGE = np.arange(30.0).reshape(5, 6)
CONTOUR_IMAGE = [[3.2, 0.6], [4.3, 2.7], [2.6, 4.4], [0.7, 2.4], [3.2, 0.6]]

SIGNATURES = {
    "simuler": ["x_max", "y_max", "r_min", "dx", "type_loi", "parametres_loi", "motif", "angle",
                "forme", "graine", "H"],
    "fenetre": ["fenetre", "x_max", "y_max", "r_min", "dx", "type_loi", "parametres_loi", "motif",
                "angle", "forme", "graine"],
    "zoomer": ["cadre", "dx", "r_min", "r_min_prec", "tirages", "zones", "graine", "silencieux"],
    "decouper": ["tirages", "zones", "contour"],
    "inserer": ["tirages", "zones", "tirages_region", "zones_region"],
    "empiler": ["table_pile", "Qr", "tirages", "scalaires", "zones"],
    "depiler": ["table_pile"],
    "convertir": ["champ", "bas", "haut"],
    "plage_grise": ["image", "cadre"],
    "masquer": ["contour", "image"],
    "tracer": ["contour", "echantillons"],
    "theorie": ["x_max", "y_max", "r_min", "dx", "type_loi", "parametres_loi", "motif", "angle",
                "forme", "q", "n_echantillons", "H"],
    "theorie_zones": ["zones", "r_min", "q", "n_echantillons", "H"],
    "analyser": ["champ", "dx", "ordres", "cotes", "plage", "eta", "q_dtm", "plage_spectre", "axe",
                 "H", "fluctuations"],
    "ajuster": ["champ", "dx", "type_loi", "motif", "angle", "forme", "ordres", "fixes", "r_min",
                "plage", "mu_libre", "erreurs", "axe", "H"],
}
PLUGINS = {"simuler": "simuler_cascade", "fenetre": "simuler_fenetre", "zoomer": "zoomer_cascade", "decouper": "composer_zones",
           "inserer": "composer_zones", "empiler": "pile_etats", "depiler": "pile_etats",
           "convertir": "convertir_image", "plage_grise": "convertir_image",
           "masquer": "masquer_image", "tracer": "tracer_spline", "theorie": "theorie_cascade",
           "theorie_zones": "theorie_cascade", "analyser": "analyser_champ",
           "ajuster": "ajuster_cascade"}


def octets(resultats):
    return [np.asarray(a).tobytes() for a in resultats]


@pytest.mark.parametrize("nom", SIGNATURES)
def test_signatures_nommees_et_annotees(nom):
    fonction = getattr(cascade, nom)
    parametres = inspect.signature(fonction).parameters
    assert list(parametres) == SIGNATURES[nom]
    assert all(p.annotation is not inspect.Parameter.empty for p in parametres.values())
    assert inspect.signature(fonction).return_annotation is not inspect.Signature.empty
    if "graine" in parametres:
        assert parametres["graine"].kind is inspect.Parameter.KEYWORD_ONLY
    # A Python paragraph and an example first, then the plug-in's help.
    doc = fonction.__doc__
    aide = _plugins._aide(PLUGINS[nom])
    assert aide and doc.endswith(aide)
    debut = doc[:doc.index("Help of the plug-in")]
    assert not debut.startswith(PLUGINS[nom].upper()) and "Example:" in debut and ">>>" in debut


def test_signature_de_la_couche_objet():
    parametres = inspect.signature(cascade.Simulation.simuler).parameters
    # A Simulation holds the field its draws make (zooms, cuts and stacks continue it):
    # it takes no H.
    assert list(parametres) == [n for n in SIGNATURES["simuler"] if n != "H"] + ["unites"]
    assert list(inspect.signature(cascade.Simulation.zoomer).parameters) == [
        "self", "cadre", "dx", "r_min", "r_min_prec", "graine", "silencieux"]


def test_exemples_des_docstrings(dossier_courant):
    for module in (fonctions, simulation, cascade.geant, cascade.geant_desagregation):
        echecs, essais = doctest.testmod(module, extraglobs={"cascade": cascade, "np": np})
        assert echecs == 0 and essais > 5, module.__name__


def test_appels_par_mots_cles_memes_octets(dossier_courant, capsys):
    s = cascade.simuler(**SIMULATION, graine=42)
    brut = cascade.simuler_cascade(1, 1, 0.05, 1 / 32, 1, [0, 0.1, 1], 2, 0, nargout=5, graine=42)
    assert octets(s) == octets(brut)
    assert s.x.shape == (33,) and s.y.shape == (33,)
    forme = cascade.simuler(1, 1, 0.1, 1 / 16, 1, [0, 0.1, 1], motif=7, angle=1, forme=[0.5, 0.2, 0.3],
                            graine=4)
    assert octets(forme[:3]) == octets(cascade.simuler_cascade(
        1, 1, 0.1, 1 / 16, 1, [0, 0.1, 1], 7, 1, [0.5, 0.2, 0.3], graine=4))

    z = cascade.zoomer(**CADRE, r_min_prec=0.05, tirages=s.tirages, zones=s.zones, graine=43)
    brut_z = cascade.zoomer_cascade([0.25, 0.25, 0.5, 0.5], 1 / 64, 0.02, 0.05, s.tirages, s.zones,
                                    nargout=5, graine=43)
    assert octets(z) == octets(brut_z)
    lignes = capsys.readouterr().out.splitlines()
    assert len(lignes) == 2 and lignes[0] == lignes[1]

    d = cascade.decouper(s.tirages, s.zones, contour=CARRE)
    assert octets(d) == octets(cascade.composer_zones(s.tirages, s.zones, CARRE))
    i = cascade.inserer(forme.tirages, forme.zones, tirages_region=d.tirages, zones_region=d.zones)
    assert octets(i) == octets(cascade.composer_zones(forme.tirages, forme.zones, *d))

    vide = np.zeros((5, 0), np.int32)
    table = cascade.empiler(vide, s.Qr, s.tirages, [1, 2, 3, 4, 5, 6], s.zones)
    assert table.dtype == np.int32 and table.shape == (5, 1)
    etat = cascade.depiler(table_pile=table)
    assert etat.table_pile.shape == (5, 0) and etat.scalaires == (1.0, 2.0, 3.0, 4.0, 5.0, 6.0)
    assert octets([etat.Qr, etat.tirages, etat.zones]) == octets(s[:3])

    g = cascade.convertir(IMAGE)
    assert g.tobytes() == cascade.convertir_image(IMAGE).tobytes()
    assert cascade.convertir(IMAGE, bas=5, haut=20).tobytes() == cascade.convertir_image(IMAGE, 5, 20).tobytes()
    gmin, gmax = cascade.convertir_image(0, g, [1, 0, 2, 3], nargout=2)
    assert cascade.plage_grise(g, cadre=[1, 0, 2, 3]) == (gmin[0, 0], gmax[0, 0])
    assert cascade.masquer(CONTOUR_IMAGE, image=IMAGE).tobytes() == \
        cascade.masquer_image(CONTOUR_IMAGE, IMAGE).tobytes()
    assert cascade.tracer(LOSANGE, echantillons=3).tobytes() == cascade.tracer_spline(LOSANGE, 3).tobytes()
    # A stack given as a 3-D array, its options by keyword, against the positional call;
    # its two realisations have different K (a field and its square root), so K(2) has
    # an error.
    pile = np.stack([s[0], np.sqrt(s[0])], axis=2)
    a = cascade.analyser(pile, dx=1 / 32, ordres=[1, 2], eta=[0.5, 1, 2])
    positionnel = cascade.analyser_champ(pile, 1 / 32, [1, 2], [], [], [0.5, 1, 2])
    assert octets([a.K, a.erreur_K, a.moments]) == octets(r.reshape(-1) if r.shape[0] == 1 or r.shape[1] == 1
                                                         else r for r in positionnel[:3])
    assert (a.alpha, a.erreur_alpha, a.C1, a.erreur_C1) == tuple(positionnel[5].reshape(-1))
    assert a.moments.shape == (2, 6) and a.densites.shape == (50, 6) and a.erreur_K[1] > 0

    t = cascade.theorie(**SIMULATION, q=[1, 2], n_echantillons=4)
    positionnelles = cascade.theorie_cascade(*SIMULATION.values(), [], [1, 2], 4)
    assert t._fields[:3] == ("K", "lambda_", "moments") and len(t) == len(positionnelles)
    for nommee, brute in zip(t, positionnelles):
        assert np.asarray(nommee).tobytes() == brute.reshape(-1).tobytes()
    tz = cascade.theorie_zones(s.zones, r_min=0.01)
    assert octets(tz) == octets(cascade.theorie_cascade(s.zones, 0.01, [0, 0.5, 1, 1.5, 2, 2.5, 3], 1))
    objet = cascade.Simulation.simuler(**SIMULATION, graine=42)
    assert octets(objet.theorie(q=[1, 2])) == octets(cascade.theorie_zones(s.zones, 0.05, [1, 2]))


def test_refus_comme_les_fonctions_positionnelles():
    with pytest.raises(cascade.CascadeError, match="^simuler_cascade: Loi inconnue !$"):
        cascade.simuler(**{**SIMULATION, "type_loi": 5})
    with pytest.raises(TypeError, match="^bas et haut se donnent ensemble !$"):
        cascade.convertir(IMAGE, bas=2)


def test_table_des_lois_comme_les_plugins():
    """The law table read from the toolbox: laws 1 to N accepted, N + 1 refused, and the
    names the fit's warnings use."""
    lois = cascade.fonctions.LOIS
    assert sorted(lois) == list(range(1, len(lois) + 1))
    assert [lois[n]["parametres"] for n in (1, 2, 4)] == [
        ("mu", "sigma2", "densite"), ("Temp", None, "densite"), ("alpha", "C", "densite")]
    assert [lois[n]["mots_par_impulsion"] for n in (2, 4)] == [1, 2]
    with pytest.raises(cascade.CascadeError, match="^theorie_cascade: Loi inconnue !$"):
        cascade.theorie(1, 1, 0.05, 1 / 32, len(lois) + 1, [0, 0.1, 1], motif=2)
    t = cascade.theorie(1, 1, 0.05, 1 / 32, 4, [1.3, 0.1, 1], motif=2, q=[1, 2])
    assert t.universel[0] == 1.3 and t.normalisation[0] == 0.0


def test_lois_de_l_attaque_octave_comme_la_table():
    """Octave has no access to the law table: its attack keeps one parameter set per law
    and the list of the laws that read b, which must follow the table."""
    texte = (Path(__file__).parents[2] / "octave" / "tests" / "lancer_attaque.m").read_text()
    jeux = re.search(r"^ *m\.lois = \{(.*)\};$", texte, re.M).group(1)
    lisant_b = re.search(r"^ *m\.lois_lisant_b = \[(.*)\];$", texte, re.M).group(1)
    lois = cascade.fonctions.LOIS
    assert len(re.findall(r"\[[^]]*\]", jeux)) == len(lois)
    assert [int(n) for n in lisant_b.split()] == [n for n in sorted(lois) if lois[n]["parametres"][1]]


class Enregistreur:
    """Records the results of every plug-in call."""

    def __init__(self, monkeypatch):
        self.sorties = []
        appeler = _plugins.appeler

        def enregistrer(*args, **kwargs):
            r = appeler(*args, **kwargs)
            self.sorties.append(r)
            return r
        monkeypatch.setattr(_plugins, "appeler", enregistrer)


def test_couche_objet_et_vue_xarray_sans_copie(monkeypatch):
    enregistreur = Enregistreur(monkeypatch)
    s = cascade.Simulation.simuler(**SIMULATION, graine=42)
    Qr, T, Z, x, y = enregistreur.sorties[-1]
    assert s.Qr is Qr and s.tirages is T and s.zones is Z
    assert np.shares_memory(s.x, x) and np.shares_memory(s.y, y)
    champ = s.champ
    assert champ.values is Qr or (np.shares_memory(champ.values, Qr) and champ.values.shape == Qr.shape)
    assert np.shares_memory(champ.x.values, x)
    # The raw result itself views the host array: no copy between the plug-in and NumPy.
    assert not Qr.flags.owndata and Qr.flags.f_contiguous and Qr.flags.writeable


def test_resultats_liberes_avec_leur_derniere_vue():
    vivants = _hote.tableaux_vivants()
    Qr, T, Z = cascade.simuler_cascade(1, 1, 0.05, 1 / 32, 1, [0, 0.1, 1], 2, 0, graine=1)
    assert _hote.tableaux_vivants() == vivants + 3
    bord = Qr[0, :]
    del Qr, T, Z
    assert _hote.tableaux_vivants() == vivants + 1
    assert bord.shape == (33,) and np.isfinite(bord).all()
    del bord
    assert _hote.tableaux_vivants() == vivants


def test_simulation_zoom_decoupe_insertion(capsys):
    s = cascade.Simulation.simuler(**SIMULATION, graine=42)
    assert s.graine == 42 and s.loi == simulation.Loi(1, (0.0, 0.1, 1.0)) and s.r_min == 0.05
    assert s.etendue == (1.0, 1.0) and s.appel.fonction == "simuler" and s.appel.arguments["motif"] == 2
    z = s.zoomer(**CADRE, graine=43)
    attendu = cascade.zoomer_cascade([0.25, 0.25, 0.5, 0.5], 1 / 64, 0.02, 0.05, s.tirages, s.zones,
                                     nargout=5, graine=43)
    assert octets([z.Qr, z.tirages, z.zones, z.x, z.y]) == octets(attendu)
    assert z.origine == (0.25, 0.25) and z.etendue == (0.5, 0.5) and z.r_min == 0.02
    assert z.appel.arguments["r_min_prec"] == 0.05 and z.appel.arguments["source"] is s.appel
    zz = z.zoomer([0.1, 0.1, 0.2, 0.2], 1 / 128, 0.01, graine=44)
    assert zz.origine == (0.35, 0.35)
    capsys.readouterr()

    r = cascade.Simulation.simuler(1, 1, 0.05, 1 / 32, 3, [0.6, 0, 1], 1, graine=7)
    d = r.decouper(TRIANGLE)
    assert type(d) is cascade.Composition and d.loi.type_loi == 3
    assert octets([d.tirages, d.zones]) == octets(cascade.composer_zones(r.tirages, r.zones, TRIANGLE))
    c = s.inserer(d)
    assert octets([c.tirages, c.zones]) == octets(cascade.composer_zones(s.tirages, s.zones, d.tirages, d.zones))
    assert c.loi == s.loi and c.appel.arguments["region"] is d.appel
    zc = c.zoomer([0, 0, 1, 1], 1 / 32, 0.03, graine=45)
    assert octets([zc.Qr]) == octets([cascade.zoomer_cascade([0, 0, 1, 1], 1 / 32, 0.03, 0.05,
                                                             c.tirages, c.zones, graine=45)[0]])
    assert np.log(zc.Qr).std() > 0


def test_vue_xarray_du_champ_et_de_son_zoom(capsys):
    s = cascade.Simulation.simuler(**SIMULATION, graine=42)
    champ = s.champ
    assert champ.dims == ("y", "x") and champ.name == "Qr" and champ.shape == s.Qr.shape
    np.testing.assert_array_equal(champ.x.values, np.arange(33) / 32)
    assert champ.attrs["type_loi"] == 1 and champ.attrs["motif"] == 2 and champ.attrs["seed"] == 42
    assert champ.attrs["version"] == cascade.__version__ and champ.attrs["angle"] == 0
    np.testing.assert_array_equal(champ.attrs["parametres_loi"], [0, 0.1, 1])
    assert champ.x.attrs["axis"] == "X" and champ.y.attrs["axis"] == "Y"
    assert float(champ.sel(x=0.5, y=0.25)) == s.Qr[8, 16]
    # The zoom lies over its parent in the parent's coordinates: every other node of
    # the zoom (dx 1/64) is a node of the parent (dx 1/32).
    z = s.zoomer(**CADRE, graine=43)
    capsys.readouterr()
    vue = z.champ
    np.testing.assert_array_equal(vue.x.values[::2], champ.x.values[8:25])
    np.testing.assert_array_equal(vue.y.values[::2], champ.y.values[8:25])
    assert "seed" not in cascade.Simulation.simuler(**SIMULATION).champ.attrs


def test_image_et_png(tmp_path):
    from test_cli import lire_png
    s = cascade.Simulation.simuler(**SIMULATION, graine=42)
    gris = s.image()
    assert gris.tobytes() == cascade.convertir_image(np.log(s.Qr)).tobytes()
    assert s.image("lineaire", 0.5, 2).tobytes() == cascade.convertir_image(s.Qr, 0.5, 2).tobytes()
    pixels = lire_png((s.ecrire_png(tmp_path / "s.png")).read_bytes())
    np.testing.assert_array_equal(pixels, gris[::-1])
    with pytest.raises(ValueError, match="echelle inconnue"):
        s.image("racine")


def test_pile_d_objets(dossier_courant, capsys):
    s = cascade.Simulation.simuler(**SIMULATION, graine=42)
    z = s.zoomer(**CADRE, graine=43)
    capsys.readouterr()
    pile = cascade.Pile()
    assert s.empiler(pile) is pile and z.empiler(pile) is pile and len(pile) == 2
    haut = pile.depiler()
    bas = pile.depiler()
    assert len(pile) == 0 and pile.table.shape == (5, 0)
    for avant, apres in ((z, haut), (s, bas)):
        assert octets([apres.Qr, apres.tirages, apres.zones, apres.x, apres.y]) == \
            octets([avant.Qr, avant.tirages, avant.zones, avant.x, avant.y])
        assert (apres.origine, apres.graine, apres.loi, apres.appel) == \
            (avant.origine, avant.graine, avant.loi, avant.appel)
    with pytest.raises(cascade.CascadeError, match="^pile_etats: "):
        pile.depiler()

    # A state pushed by another program: what its six scalars say.
    table = cascade.empiler(np.zeros((5, 0), np.int32), z.Qr, z.tirages, [0.5, 0.5, 0.02, 1 / 64, 1, 2],
                            z.zones)
    etrangere = cascade.Pile(table).depiler()
    assert etrangere.etendue == (0.5, 0.5) and etrangere.dx == 1 / 64 and etrangere.loi == simulation.Loi(1, None)
    assert etrangere.x.tobytes() == z.x.tobytes() and etrangere.graine is None
    assert "parametres_loi" not in etrangere.champ.attrs


def test_deux_piles_dans_un_dossier(dossier_courant, capsys):
    """Two stacks in one folder, their pushes and pops interleaved: each pops its own
    states, whichever pushed last, and an empty one pushing keeps the other's."""
    etats = [cascade.Simulation.simuler(**SIMULATION, graine=g) for g in (1, 2, 3, 4)]
    p1, p2 = cascade.Pile(), cascade.Pile()
    p1.empiler(etats[0])
    p2.empiler(etats[1])          # p2's table is empty: the file must not be emptied
    p1.empiler(etats[2])
    assert p1.depiler().Qr.tobytes() == etats[2].Qr.tobytes()
    p2.empiler(etats[3])
    for pile, attendus in ((p1, [0]), (p2, [3, 1])):
        for k in attendus:
            s = pile.depiler()
            assert octets([s.Qr, s.tirages, s.zones]) == \
                octets([etats[k].Qr, etats[k].tirages, etats[k].zones]) and s.graine == k + 1
    assert len(p1) == len(p2) == 0
    # A pop of the file's last entry shortens it back to where that entry started.
    longueur = (dossier_courant / "pile.dat").stat().st_size
    p1.empiler(etats[1])
    assert (dossier_courant / "pile.dat").stat().st_size > longueur
    assert p1.depiler().graine == 2 and (dossier_courant / "pile.dat").stat().st_size == longueur
    # A stack stays in its folder.
    p1.empiler(etats[0])
    (dossier_courant / "ailleurs").mkdir()
    import os
    os.chdir(dossier_courant / "ailleurs")
    with pytest.raises(ValueError, match="cette pile est dans .*, pas dans le dossier courant"):
        p1.depiler()
    os.chdir(dossier_courant)
    assert p1.depiler().Qr.tobytes() == etats[0].Qr.tobytes()


PROCESSUS_DE_PILE = """
import sys
import numpy as np
import cascade
k = int(sys.argv[1])
pile = cascade.Pile()
for tour in range(15):
    etats = [cascade.Simulation.simuler(1, 1, 0.1, 1 / 16, 1, [0, 0.1, 1], 2,
                                        graine=1000 * k + 2 * tour + j) for j in (0, 1)]
    for e in etats:
        pile.empiler(e)
    for e in reversed(etats):
        s = pile.depiler()
        assert s.Qr.tobytes() == e.Qr.tobytes() and s.tirages.tobytes() == e.tirages.tobytes()
"""


def test_piles_de_plusieurs_processus(dossier_courant):
    import subprocess
    import sys
    from conftest import environnement_python
    processus = [subprocess.Popen([sys.executable, "-c", PROCESSUS_DE_PILE, str(k)],
                                  cwd=dossier_courant, env=environnement_python(),
                                  stderr=subprocess.PIPE, text=True) for k in range(4)]
    for p in processus:
        _, erreurs = p.communicate(timeout=300)
        assert p.returncode == 0, erreurs


@pytest.mark.parametrize("format", ["nc", "zarr"])
def test_fichiers_d_une_simulation_et_de_ses_zooms(tmp_path, capsys, format):
    """A simulation, its zoom and the zoom of that zoom written by their own methods lie
    over one another in the first simulation's coordinates, with their bytes and the
    call's inputs."""
    import xarray
    s = cascade.Simulation.simuler(**SIMULATION, graine=42)
    z = s.zoomer(**CADRE, graine=43)
    zz = z.zoomer([0.1, 0.1, 0.2, 0.2], 1 / 128, 0.01, graine=44)
    capsys.readouterr()
    ouvrir = xarray.open_dataset if format == "nc" else xarray.open_zarr
    chemins = []
    for nom, objet in (("s", s), ("z", z), ("zz", zz)):
        chemin = tmp_path / f"{nom}.{format}"
        ecrire = objet.ecrire_netcdf if format == "nc" else objet.ecrire_zarr
        ecrire(chemin, parent=chemins[-1] if chemins else None)
        chemins.append(chemin)
        with ouvrir(chemin) as d:
            x, y = objet.coordonnees
            np.testing.assert_array_equal(d.x.values, x)
            np.testing.assert_array_equal(d.y.values, y)
            assert d.Qr.values.tobytes() == objet.Qr.tobytes()
            np.testing.assert_array_equal(d.attrs["origin"], objet.origine)
            assert d.attrs["seed"] == objet.graine and d.attrs["Conventions"] == "CF-1.8"
            if objet is not s:
                assert d.attrs["parent_file"] == str(chemins[-2])
                np.testing.assert_array_equal(d.attrs["cadre"], objet.appel.arguments["cadre"])
    with ouvrir(chemins[0]) as d0, ouvrir(chemins[1]) as d1:
        # The zoom's nodes on the parent's grid (every other one) hold the parent's x.
        communs = np.intersect1d(d0.x.values, d1.x.values)
        np.testing.assert_array_equal(communs, np.arange(8, 25) / 32)
    # Without a parent's file, the object still knows where its grid lies.
    seul = tmp_path / f"seul.{format}"
    (zz.ecrire_netcdf if format == "nc" else zz.ecrire_zarr)(seul)
    with ouvrir(seul) as d:
        np.testing.assert_array_equal(d.x.values, zz.coordonnees[0])
        assert "parent_file" not in d.attrs


def test_ajuster_comme_le_plugin_et_ses_avertissements():
    pile = np.stack([cascade.simuler(2, 2, 1 / 128, 1 / 128, 3, [0.6, 0, 1], 2, graine=g).Qr
                     for g in range(4)], axis=2)
    a = cascade.ajuster(pile, dx=1 / 128, type_loi=3, motif=2, fixes=[np.nan, 0, 1])
    positionnel = cascade.ajuster_cascade(pile, 1 / 128, 3, 2, 0, [], [], [np.nan, 0, 1], nargout=8)
    assert a.parametres_loi.tobytes() == positionnel[0].reshape(-1).tobytes()
    assert a.parametres_loi[2] == 1 and a.erreurs[2] == 0 and a.ddl == len(a.ordres) - 1
    # densite held far from the truth: W0 cannot make up for it.
    with pytest.warns(cascade.CascadeWarning) as avertissements:
        b = cascade.ajuster(pile, dx=1 / 128, type_loi=3, motif=2, fixes=[np.nan, 0, 20])
    assert avertissements[0].message.identifiant == "cascade:ajustement"
    assert str(avertissements[0].message).startswith("ajuster_cascade: L'ajustement est mediocre")
    assert b.residu > b.seuil_residu


def test_analyser_laisse_de_cote_les_realisations_nulles():
    # Law 3 with W0 = 0 leaves some realisations zero everywhere (seeds 1 and 6 of 0 to
    # 7): they are left out with one warning, and the rest analysed as a stack of its own.
    champs = [cascade.simuler(0.5, 0.5, 1 / 128, 1 / 256, 3, [0, 0, 1], 2, graine=g).Qr for g in range(8)]
    nuls = [g for g, c in enumerate(champs) if not c.any()]
    assert nuls == [1, 6]
    with pytest.warns(cascade.CascadeWarning) as avertissements:
        a = cascade.analyser(np.stack(champs, axis=2), dx=1 / 256)
    assert [w.message.identifiant for w in avertissements] == ["cascade:realisations_nulles"]
    assert str(avertissements[0].message) == ("analyser_champ: Realisations sans valeur positive "
                                              "(nulles ou NaN partout) laissees de cote : 2 sur 8 !")
    b = cascade.analyser(np.stack([c for c in champs if c.any()], axis=2), dx=1 / 256)
    assert np.isfinite(a.K).all() and a.K.tobytes() == b.K.tobytes()
    assert a.erreur_K.tobytes() == b.erreur_K.tobytes()
    with pytest.raises(cascade.CascadeError, match="aucune valeur positive"):
        cascade.analyser(champs[1], dx=1 / 256)


def test_analyser_une_pile_dans_l_autre_ordre():
    # M x ny x nx through axe=0 or an xarray.DataArray's dims gives the bytes of the
    # stack ny x nx x M; without them the plug-in warns that the order looks transposed.
    xarray = pytest.importorskip("xarray")
    champs = [cascade.simuler(1, 1, 1 / 128, 1 / 128, 1, [-0.05, 0.1, 1], 2, graine=g).Qr for g in range(3)]
    pile = np.stack(champs, axis=2)
    tournee = np.stack(champs, axis=0)
    a = cascade.analyser(pile, dx=1 / 128, ordres=[0.5, 2])
    b = cascade.analyser(tournee, dx=1 / 128, ordres=[0.5, 2], axe=0)
    c = cascade.analyser(xarray.DataArray(tournee, dims=("realisation", "y", "x")), dx=1 / 128, ordres=[0.5, 2])
    for r in (b, c):
        assert r.K.tobytes() == a.K.tobytes() and r.erreur_K.tobytes() == a.erreur_K.tobytes()
        assert r.beta == a.beta
    with pytest.warns(cascade.CascadeWarning) as avertissements:
        cascade.analyser(tournee, dx=1 / 128, ordres=[0.5, 2])
    assert [w.message.identifiant for w in avertissements] == ["cascade:ordre_pile"]


def test_analyser_les_fluctuations_et_H():
    # The fluctuations come with fluctuations=True or H, the outputs 12 to 16 of the plug-in;
    # the first outputs are those of a call without them. With H the flux estimators read
    # the field differentiated by H: a field integrated by H gives back the flux's K.
    s = cascade.simuler(1, 1, 1 / 128, 1 / 128, 1, [-0.05, 0.1, 1.5], 2, graine=4)
    phi = cascade.integrer_champ(s.Qr, 0.4, 1 / 128)
    sans = cascade.analyser(s.Qr, dx=1 / 128, ordres=[1, 2])
    avec = cascade.analyser(s.Qr, dx=1 / 128, ordres=[1, 2], fluctuations=True)
    assert sans.H is None and sans.xi_haar is None
    assert avec.K.tobytes() == sans.K.tobytes() and avec.beta == sans.beta
    brut = cascade.analyser_champ(s.Qr, 1 / 128, [1, 2], nargout=16)
    assert avec.moments_haar.tobytes() == brut[11].tobytes()
    assert avec.xi_haar.tobytes() == brut[12][:, 0].tobytes()
    assert avec.erreur_xi_increments.tobytes() == brut[14][:, 1].tobytes()
    assert np.array([avec.H, avec.erreur_H]).tobytes() == brut[15].tobytes()
    assert avec.H == avec.xi_haar[0]
    tenu = cascade.analyser(phi, dx=1 / 128, ordres=[1, 2], H=0.4)
    assert np.allclose(tenu.K, sans.K, atol=1e-6)
    assert tenu.beta_theorique == 1 + 0.8 - tenu.K[1]
    estime = cascade.analyser(phi, dx=1 / 128, ordres=[1, 2], H=np.nan)
    assert 0 < estime.H < 0.6 and estime.xi_haar is not None
    with pytest.raises(cascade.CascadeError, match=r"H doit etre dans \]-1, 1\[, ou NaN"):
        cascade.analyser(phi, dx=1 / 128, H=1.5)
