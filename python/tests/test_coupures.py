"""What a new user meets in the Python layer: seeds refused by the keyword's name, the
zoom's line dropped from every layer, warnings for inputs that plainly say something
else than what was meant, help texts that name the fields the results have, a progress
bar asked by True, physical units carried by the object layer, and in-memory attributes
named as in the files."""
import os
import warnings

import netCDF4
import numpy as np
import pytest

import cascade
from cascade import ensemble, fichiers, fonctions
from cascade.realisations import recette_simulation

SIMULATION = dict(x_max=1, y_max=1, r_min=0.05, dx=1 / 32, type_loi=1, parametres_loi=[0, 0.1, 1],
                  motif=2, angle=0)
CADRE = dict(cadre=[0.25, 0.25, 0.5, 0.5], dx=1 / 64, r_min=0.02)


def avertissements_de(appel):
    with warnings.catch_warnings(record=True) as vus:
        warnings.simplefilter("always")
        resultat = appel()
    return resultat, [str(w.message) for w in vus if issubclass(w.category, cascade.CascadeWarning)]


@pytest.mark.parametrize("graine", [-1, 2**32, "abc", "-3", True, 1.5, [1]])
def test_graine_refusee_par_son_nom(graine):
    for appel in (lambda: cascade.simuler(**SIMULATION, graine=graine),
                  lambda: cascade.simuler_cascade(*SIMULATION.values(), graine=graine)):
        with pytest.raises(cascade.CascadeError) as refus:
            appel()
        assert str(refus.value) == (f"simuler_cascade: graine doit etre None ou un entier de 0 a "
                                    f"4294967295, pas {graine!r} !")
    assert cascade.simuler(**SIMULATION, graine="7").Qr.tobytes() == \
        cascade.simuler(**SIMULATION, graine=7).Qr.tobytes()


def test_zoom_silencieux_dans_chaque_couche(capsys):
    s = cascade.Simulation.simuler(**SIMULATION, graine=42)
    a = s.zoomer(**CADRE, graine=43, silencieux=True)
    b = cascade.zoomer(**CADRE, r_min_prec=0.05, tirages=s.tirages, zones=s.zones, graine=43,
                       silencieux=True)
    assert capsys.readouterr().out == ""
    c = s.zoomer(**CADRE, graine=43)
    assert capsys.readouterr().out.startswith("nombre de points tires : ")
    assert a.Qr.tobytes() == b.Qr.tobytes() == c.Qr.tobytes()


def test_avertissements_des_entrees_trompeuses(capsys):
    s, vus = avertissements_de(lambda: cascade.Simulation.simuler(**SIMULATION, graine=1))
    assert vus == []
    cas = [
        (lambda: cascade.simuler(**{**SIMULATION, "r_min": 1 / 256, "dx": 0.01}, graine=1),
         ["r_min (0.00390625) est plus petit que la moitie du pas dx (0.01)"]),
        (lambda: cascade.simuler(**{**SIMULATION, "dx": 1024}, graine=1),
         ["dx (1024) est plus grand que le domaine (1 x 1) : le champ n'a qu'un noeud"]),
        (lambda: cascade.zoomer(**CADRE, r_min_prec=0.1, tirages=s.tirages, zones=s.zones,
                                graine=2, silencieux=True),
         ["r_min_prec (0.1) ne correspond pas aux tirages : des impulsions de taille 0.05"]),
        (lambda: s.zoomer(**CADRE, r_min_prec=0.04, graine=2, silencieux=True),
         ["r_min_prec (0.04) n'est pas le r_min de la simulation zoomee (0.05)"]),
    ]
    for appel, attendus in cas:
        resultat, vus = avertissements_de(appel)
        assert len(vus) == len(attendus) and all(v.startswith(a) for v, a in zip(vus, attendus)), vus
        assert resultat.Qr.size >= 1   # the call is made all the same
    # The plug-ins themselves keep their behaviour: no warning of ours.
    _, vus = avertissements_de(lambda: cascade.simuler_cascade(1, 1, 0.05, 1024, 1, [0, 0.1, 1],
                                                               2, 0, graine=1))
    assert vus == []


def test_aides_nomment_les_champs_des_resultats():
    for fonction, tuple_ in ((cascade.ajuster, cascade.Ajustement), (cascade.analyser, cascade.Analyse),
                             (cascade.theorie, cascade.Theorie), (cascade.depiler, fonctions.EtatDepile),
                             (cascade.zoomer, fonctions.ResultatSimulation)):
        assert (f"Returns a {tuple_.__name__} (a named tuple) with the fields "
                f"{', '.join(tuple_._fields)}") in fonction.__doc__, fonction.__name__
    assert "qD_qs is qD and qs" in cascade.ajuster.__doc__
    assert "residu (1 x 3) is residu, seuil_residu and ddl" in cascade.ajuster.__doc__
    assert "alpha_C1 is alpha, erreur_alpha, C1 and erreur_C1" in cascade.analyser.__doc__
    assert "Returns a dict" in ensemble.statistiques.__doc__
    stats = ensemble.statistiques(recette_simulation(*SIMULATION.values()), [1, 2], (2, 0.5))
    for cle in stats:
        assert f'"{cle}"' in ensemble.statistiques.__doc__ or cle.startswith("moment_"), cle


def test_progression_demandee_par_true(capsys):
    recette = recette_simulation(*SIMULATION.values())
    vrai = ensemble.statistiques(recette, [1, 2, 3], progression=True)
    assert "3/3" in capsys.readouterr().err
    comptes = []
    fonction = ensemble.statistiques(recette, [1, 2, 3], progression=lambda: comptes.append(1))
    assert comptes == [1, 1, 1] and vrai["moyenne"].tobytes() == fonction["moyenne"].tobytes()
    with pytest.raises(TypeError, match="progression doit etre None, True ou une fonction"):
        ensemble.statistiques(recette, [1], progression="oui")


def test_unites_de_la_couche_objet(tmp_path, capsys):
    """The object keeps the units of its first simulation: its view and its files have
    physical coordinates, its zoom lies over it in them, and the attributes in memory
    are those of its file under the same names."""
    unites = cascade.Unites(maille=100, unite="m", crs=2154, units="mm h-1")
    s = cascade.Simulation.simuler(**SIMULATION, graine=42, unites=unites)
    z = s.zoomer(**CADRE, graine=43, silencieux=True)
    champ, vue = s.champ, z.champ
    np.testing.assert_array_equal(champ.x.values, s.x * 3200)
    assert np.isin(vue.x.values[::2], champ.x.values).all() and vue.x.values[0] == 800
    assert champ.x.attrs["units"] == "m" and champ.attrs["units"] == "mm h-1"
    assert champ.attrs["cell_size"] == 100 and vue.attrs["cell_size"] == 50
    assert champ["crs"].attrs == {"epsg_code": "EPSG:2154"} and champ.attrs["grid_mapping"] == "crs"
    for objet, nom in ((s, "s.nc"), (z, "z.nc")):
        objet.ecrire_netcdf(tmp_path / nom)
        vue = objet.champ
        with netCDF4.Dataset(tmp_path / nom) as nc:
            np.testing.assert_array_equal(nc["x"][:], vue.x.values)
            fichier = {**{k: nc.getncattr(k) for k in nc.ncattrs()},
                       **{k: nc["Qr"].getncattr(k) for k in nc["Qr"].ncattrs()}}
            assert fichier["long_name"] == vue.attrs["long_name"]
            for cle, valeur in vue.attrs.items():
                if cle in ("type_loi", "parametres_loi", "motif", "angle") and objet is z:
                    continue   # a zoom's file records its own call's inputs
                assert cle in fichier, cle
                np.testing.assert_array_equal(fichier[cle], valeur, err_msg=cle)
            assert {k: nc["x"].getncattr(k) for k in nc["x"].ncattrs()} == vue.x.attrs
    # The in-memory names are English as the files' are, and integers stay integers.
    sans = cascade.Simulation.simuler(**SIMULATION, graine=42).champ
    assert set(sans.attrs) == {"long_name", "units", "plugin", "version", "seed", "type_loi",
                               "motif", "parametres_loi", "angle", "r_min", "dx", "origin"}
    assert isinstance(sans.attrs["type_loi"], int) and sans.attrs["plugin"] == "simuler_cascade"
    with pytest.raises(TypeError, match="unites doit etre un cascade.Unites"):
        cascade.Simulation.simuler(**SIMULATION, unites={"maille": 1})


@pytest.mark.parametrize("graine", [-1, 2**32])
def test_aucune_entree_ne_parle_de_la_variable_d_environnement(graine, tmp_path, monkeypatch):
    # Every way of giving a seed in Python is checked before the plug-ins read it: the
    # refusal names the seed given, never the environment variable.
    from cascade import __main__ as cli
    monkeypatch.chdir(tmp_path)
    s = cascade.Simulation.simuler(**SIMULATION, graine=1)
    e = list(SIMULATION.values())
    recette = recette_simulation(*e)
    entrees = {
        "zoomer": lambda: cascade.zoomer(**CADRE, r_min_prec=0.05, tirages=s.tirages,
                                         zones=s.zones, graine=graine),
        "zoomer_cascade": lambda: cascade.zoomer_cascade(*CADRE.values(), 0.05, s.tirages,
                                                         s.zones, graine=graine),
        "Simulation.simuler": lambda: cascade.Simulation.simuler(**SIMULATION, graine=graine),
        "Simulation.zoomer": lambda: s.zoomer(**CADRE, graine=graine),
        "fenetre": lambda: cascade.fenetre([1, 1, 4, 4], *e, graine=graine),
        "simuler_fenetre": lambda: cascade.simuler_fenetre([1, 1, 4, 4], graine, *e),
        "ensemble.statistiques": lambda: ensemble.statistiques(recette, [graine]),
        "ensemble.fichiers": lambda: ensemble.fichiers(recette, [graine], tmp_path, "p"),
        "geant": lambda: cascade.geant.geant(tmp_path / "g.zarr", *e, graine=graine),
    }
    for nom, appel in entrees.items():
        with pytest.raises((cascade.CascadeError, ValueError)) as refus:
            appel()
        assert "graine" in str(refus.value) and "CASCADE_GRAINE" not in str(refus.value), nom
    for commande in ("simuler", "geant"):
        assert cli.main([commande, "--x-max", "1", "--y-max", "1", "--r-min", "0.05", "--dx",
                         "0.03125", "--loi", "1", "--parametres-loi", "0", "0.1", "1", "--motif",
                         "2", "--graine", str(graine)]) == 2
    assert os.listdir(tmp_path) == []
