create view w as select a, b, c, /* select from */ d from t join u using (a) inner join v on v.x = t.x cross join z right outer join y on 1 -- order by
where 1e-5 > 0